// POST /admin/login, /admin/logout, /admin/refresh, /admin/change-password;
// GET /admin/me.
#include "core/text.h"
#include "server/app/route_families.h"
#include "server/http/fields.h"
#include "server/users/user_json.h"

namespace portal {

namespace {

// Shared by login and changePassword, so wrong passwords on either route add up under one name and
// address. The same name under another scope is counted apart.
const char* kThrottleScope = "admin";

core::Json adminJson(const db::Row& r) {
    core::Json j{{"id", r.integer("id")},
                 {"username", r.text("username")},
                 {"createdAt", users::isoTime(r.integer("created_at"))}};
    // An account that has never signed in gets no lastLoginAt key at all, rather than a null one.
    if (!r.isNull("last_login_at")) j["lastLoginAt"] = users::isoTime(r.integer("last_login_at"));
    return j;
}

// Used both when a session is opened and when it is rotated, so refreshed tokens get the same
// lifetimes as those from a sign-in.
auth::SessionTtl adminTtl(Services& s) { return {s.opt.adminAccessTtl, s.opt.adminRefreshTtl}; }

// Blank input is turned away before the throttle, so it uses up no attempt. From there on each
// attempt is counted first and taken back only once the password has proved right.
Reply login(Services& s, Ctx& c) {
    auto body = c.json();
    if (!body) return badJson();
    Fields f(*body);
    auto username = f.text("username", true, 64);
    auto password = f.text("password", true, 128);
    if (!f.ok()) return invalidField(f.firstBad());
    std::string name = core::trim(*username);
    if (name.empty() || password->empty()) return fail(400, "Vui lòng nhập tài khoản và mật khẩu");
    auto allowed = s.throttle.begin(kThrottleScope, name, c.address());
    if (!allowed) return serverError();
    if (!*allowed) {
        s.metrics.signInRefused(Metrics::Refusal::Throttled);
        return fail(429, "Bạn đã đăng nhập sai quá nhiều lần, vui lòng thử lại sau ít phút");
    }
    // Two layers: a false Result means the query failed, while an empty optional inside it means
    // there is no such admin.
    auto row = s.admins.byName(name);
    if (!row) return serverError();
    // An unknown name goes through the hasher too and ends in the same 401 as a wrong password.
    // The code below dereferences the row whenever good is true, so verifyUnknown must not return
    // true.
    bool good = *row ? s.hasher.verify((*row)->text("password_hash"), *password) : s.hasher.verifyUnknown(*password);
    if (!good) {
        // Logs the name as typed, since there may be no account behind it; the success entry below
        // uses the stored username.
        s.log.record(name, "admin_login_failed", "Đăng nhập admin thất bại", c.address());
        s.metrics.signInRefused(Metrics::Refusal::WrongPassword);
        return fail(401, "Sai tài khoản hoặc mật khẩu");
    }
    s.throttle.succeeded(kThrottleScope, name, c.address());
    int64_t id = (*row)->integer("id");
    auto tokens = s.sessions.open(Principal::Kind::Admin, id, adminTtl(s));
    if (!tokens) return serverError();
    // The row was read before this update, so the reply's lastLoginAt is the previous sign-in, and
    // is missing on the very first one.
    s.admins.setLastLogin(id, s.now());
    s.log.record((*row)->text("username"), "admin_login", "Admin đăng nhập", c.address());
    return ok({{"message", "Đăng nhập thành công"},
               {"admin", adminJson(**row)},
               {"token", tokens->access},
               {"refreshToken", tokens->refresh},
               {"expiresAt", tokens->accessExpires}});
}

// The account is read afresh on each call, so a session whose admin row is gone gets a 401 instead
// of old data.
Reply me(Services& s, Ctx& c) {
    auto row = s.admins.byId(c.who->id);
    if (!row) return serverError();
    if (!*row) return fail(401, "Phiên đăng nhập đã hết hạn, vui lòng đăng nhập lại");
    return ok({{"admin", adminJson(**row)}});
}

Reply logout(Services& s, Ctx& c) {
    // A Status holds a value when something failed, the reverse of a Result, so the true branch
    // here is the error path.
    if (s.sessions.revoke(c.who->sessionId)) return serverError();
    s.log.record(c.actor(), "admin_logout", "Admin đăng xuất", c.address());
    return ok({{"message", "Đã đăng xuất"}});
}

// Needs no access token, because that may already have expired; the refresh token in the header is
// the credential. An empty inner optional means the token was not accepted and the admin has to
// sign in again.
Reply refresh(Services& s, Ctx& c) {
    std::string token = core::trim(c.header("x-refresh-token"));
    if (token.empty()) return fail(401, "Thiếu refresh token");
    auto rotated = s.sessions.rotate(token, Principal::Kind::Admin, adminTtl(s));
    if (!rotated) return serverError();
    if (!*rotated) return fail(401, "Phiên đăng nhập đã hết hạn, vui lòng đăng nhập lại");
    return ok({{"token", (*rotated)->access},
               {"refreshToken", (*rotated)->refresh},
               {"expiresAt", (*rotated)->accessExpires}});
}

Reply changePassword(Services& s, Ctx& c) {
    auto body = c.json();
    if (!body) return badJson();
    Fields f(*body);
    auto current = f.text("currentPassword", true, 128);
    auto next = f.text("newPassword", true, 128);
    if (!f.ok()) return invalidField(f.firstBad());
    if (next->size() < 8) return fail(400, "Mật khẩu mới phải có ít nhất 8 ký tự");
    // The current password can be guessed here just as at login, so the attempt is counted before
    // the hash is checked.
    auto allowed = s.throttle.begin(kThrottleScope, c.who->name, c.address());
    if (!allowed) return serverError();
    if (!*allowed)
        return fail(429, "Bạn đã nhập sai quá nhiều lần, vui lòng thử lại sau ít phút");
    auto stored = s.admins.passwordHash(c.who->id);
    if (!stored || !*stored) return serverError();
    // Answers 400 rather than 401, since the caller's session is still valid and only the typed
    // password is wrong.
    if (!s.hasher.verify(**stored, *current)) return fail(400, "Mật khẩu hiện tại không đúng");
    s.throttle.succeeded(kThrottleScope, c.who->name, c.address());
    auto hash = s.hasher.hash(*next);
    if (!hash) return serverError();
    if (s.admins.setPasswordHash(c.who->id, *hash)) return serverError();
    // Reached only once the new hash is stored, so a failed write leaves the sessions as they
    // were.
    s.sessions.revokeOthers(Principal::Kind::Admin, c.who->id, c.who->sessionId);
    s.log.record(c.actor(), "admin_change_password", "Admin đổi mật khẩu", c.address());
    return ok({{"message", "Đã đổi mật khẩu admin"}});
}

}  // namespace

// The handlers that read c.who are registered with Access::Admin; login and refresh do not touch
// it and are public. The lambdas hold s by reference, so the Services object must outlive the
// router.
void registerAdminAuthRoutes(Router& r, Services& s) {
    r.post("/admin/login", Access::Public, [&s](Ctx& c) { return login(s, c); });
    r.get("/admin/me", Access::Admin, [&s](Ctx& c) { return me(s, c); });
    r.post("/admin/logout", Access::Admin, [&s](Ctx& c) { return logout(s, c); });
    r.post("/admin/refresh", Access::Public, [&s](Ctx& c) { return refresh(s, c); });
    r.post("/admin/change-password", Access::Admin, [&s](Ctx& c) { return changePassword(s, c); });
}

}  // namespace portal
