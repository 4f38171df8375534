// POST /auth/login, /auth/register, /auth/logout; GET /auth/me.
#include "core/text.h"
#include "server/app/route_families.h"
#include "server/http/fields.h"
#include "server/users/game_reply.h"
#include "server/users/user_json.h"

namespace portal {

namespace {

const char* kThrottleScope = "player";
const char* kRegisterScope = "register";

bool registrationOpen(Services& s) {
    return core::toLower(core::trim(s.settings.text("web", "registration_enabled", "true"))) != "false";
}

// Sign-in against the game's table: the password in the game's own form.
Reply gameLogin(Services& s, Ctx& c, gamedb::GameAccounts& game, const std::string& name,
                const std::string& password) {
    auto found = game.find(name);
    if (!found) return gameDbDown(s, found.error());
    if (!*found || !gamedb::passwordMatches(game.table().format, (*found)->password, password)) {
        s.metrics.signInRefused(Metrics::Refusal::WrongPassword);
        s.log.record(name, "login_failed", "Đăng nhập thất bại", c.address());
        return fail(401, "Sai tài khoản hoặc mật khẩu");
    }
    if ((*found)->status == 0) {
        s.metrics.signInRefused(Metrics::Refusal::Locked);
        return fail(403, "Tài khoản đã bị khoá");
    }
    s.throttle.succeeded(kThrottleScope, name, c.address());
    auto link = users::linkOf(s.users, (*found)->account, s.now());
    if (!link) return serverError();
    auto tokens = s.sessions.open(Principal::Kind::Player, link->id, {s.opt.playerAccessTtl, s.opt.playerRefreshTtl});
    if (!tokens) return serverError();
    s.log.record(link->account, "login", "Người chơi đăng nhập", c.address());
    return ok({{"message", "Đăng nhập thành công"},
               {"token", tokens->access},
               {"refreshToken", tokens->refresh},
               {"expiresAt", tokens->accessExpires},
               {"user", users::gameUserJson(*link, **found)}});
}

Reply login(Services& s, Ctx& c) {
    auto body = c.json();
    if (!body) return badJson();
    Fields f(*body);
    auto account = f.text("account", true, 64);
    auto password = f.text("password", true, 128);
    if (!f.ok()) return invalidField(f.firstBad());
    std::string name = core::trim(*account);
    if (name.empty() || password->empty()) return fail(400, "Vui lòng nhập tài khoản và mật khẩu");
    auto allowed = s.throttle.begin(kThrottleScope, name, c.address());
    if (!allowed) return serverError();
    if (!*allowed) {
        s.metrics.signInRefused(Metrics::Refusal::Throttled);
        return fail(429, "Bạn đã đăng nhập sai quá nhiều lần, vui lòng thử lại sau ít phút");
    }
    auto game = s.gameLink.accounts();
    if (!game) return gameDbDown(s, game.error());
    if (*game) return gameLogin(s, c, **game, name, *password);

    auto row = s.users.credentials(name);
    if (!row) return serverError();
    bool good = *row ? s.hasher.verify((*row)->text("password_hash"), *password) : s.hasher.verifyUnknown(*password);
    if (!good) {
        s.log.record(name, "login_failed", "Đăng nhập thất bại", c.address());
        s.metrics.signInRefused(Metrics::Refusal::WrongPassword);
        return fail(401, "Sai tài khoản hoặc mật khẩu");
    }
    if ((*row)->integer("n_ext_point") == 0) {
        s.metrics.signInRefused(Metrics::Refusal::Locked);
        return fail(403, "Tài khoản đã bị khoá");
    }
    s.throttle.succeeded(kThrottleScope, name, c.address());
    int64_t id = (*row)->integer("id");
    auto tokens = s.sessions.open(Principal::Kind::Player, id, {s.opt.playerAccessTtl, s.opt.playerRefreshTtl});
    if (!tokens) return serverError();
    auto user = s.users.byId(id);
    if (!user || !*user) return serverError();
    s.log.record((*user)->text("account"), "login", "Người chơi đăng nhập", c.address());
    return ok({{"message", "Đăng nhập thành công"},
               {"token", tokens->access},
               {"refreshToken", tokens->refresh},
               {"expiresAt", tokens->accessExpires},
               {"user", users::userJson(**user)}});
}

Reply registerAccount(Services& s, Ctx& c) {
    if (!registrationOpen(s)) return fail(403, "Hệ thống đang tắt đăng ký tài khoản");
    auto body = c.json();
    if (!body) return badJson();
    Fields f(*body);
    auto account = f.text("account", true, 64);
    auto password = f.text("password", true, 128);
    auto email = f.text("email", false, 200);
    auto phone = f.text("phone", false, 40);
    if (!f.ok()) return invalidField(f.firstBad());
    std::string name = core::trim(*account);
    std::string mail = core::trim(email.value_or(""));
    std::string tel = core::trim(phone.value_or(""));
    if (!users::validAccountName(name)) return fail(400, "Tài khoản phải dài 4-20 ký tự, chỉ gồm chữ, số và dấu _");
    if (!users::validPassword(*password)) return fail(400, "Mật khẩu phải dài 6-64 ký tự");
    if (!users::validEmail(mail)) return fail(400, "Email không hợp lệ");
    if (!tel.empty() && !users::validPhone(tel)) return fail(400, "Số điện thoại không hợp lệ");

    auto game = s.gameLink.accounts();
    if (!game) return gameDbDown(s, game.error());
    if (*game) {
        auto taken = (*game)->find(name);
        if (!taken) return gameDbDown(s, taken.error());
        if (*taken) return fail(409, "Tài khoản đã tồn tại");
        auto allowed = s.registrations.begin(kRegisterScope, name, c.address());
        if (!allowed) return serverError();
        if (!*allowed)
            return fail(429, "Bạn đã đăng ký quá nhiều tài khoản, vui lòng thử lại sau");
        gamedb::GameAccount a;
        a.account = name;
        a.email = mail;
        a.phone = tel;
        auto made = (*game)->create(a, *password);
        if (!made) return gameDbDown(s, made.error());
        if (!*made) return fail(409, "Tài khoản đã tồn tại");
        if (!users::linkOf(s.users, name, s.now())) return serverError();
        s.metrics.registered();
        s.log.record(name, "register", "Đăng ký tài khoản mới", c.address());
        return ok({{"message", "Đăng ký thành công"}});
    }
    auto exists = s.users.idOf(name);
    if (!exists) return serverError();
    if (*exists) return fail(409, "Tài khoản đã tồn tại");
    auto allowed = s.registrations.begin(kRegisterScope, name, c.address());
    if (!allowed) return serverError();
    if (!*allowed)
        return fail(429, "Bạn đã đăng ký quá nhiều tài khoản, vui lòng thử lại sau");
    auto hash = s.hasher.hash(*password);
    if (!hash) return serverError();
    users::NewUser u;
    u.account = name;
    u.passwordHash = u.password2Hash = *hash;
    u.email = mail;
    u.phone = tel;
    u.createdAt = s.now();
    if (s.users.create(u)) return fail(409, "Tài khoản đã tồn tại");
    s.log.record(name, "register", "Đăng ký tài khoản mới", c.address());
    s.metrics.registered();
    return ok({{"message", "Đăng ký thành công"}});
}

Reply me(Services& s, Ctx& c) {
    auto game = s.gameLink.accounts();
    if (!game) return gameDbDown(s, game.error());
    if (*game) {
        auto link = users::linkById(s.users, c.who->id);
        if (!link) return serverError();
        if (!*link) return fail(401, "Phiên đăng nhập đã hết hạn, vui lòng đăng nhập lại");
        auto found = (*game)->find((*link)->account);
        if (!found) return gameDbDown(s, found.error());
        if (!*found) return fail(401, "Phiên đăng nhập đã hết hạn, vui lòng đăng nhập lại");
        return ok({{"user", users::gameUserJson(**link, **found)}});
    }
    auto user = s.users.byId(c.who->id);
    if (!user) return serverError();
    if (!*user) return fail(401, "Phiên đăng nhập đã hết hạn, vui lòng đăng nhập lại");
    return ok({{"user", users::userJson(**user)}});
}

Reply logout(Services& s, Ctx& c) {
    if (s.sessions.revoke(c.who->sessionId)) return serverError();
    return ok({{"message", "Đã đăng xuất"}});
}

}  // namespace

void registerPlayerAuthRoutes(Router& r, Services& s) {
    r.post("/auth/login", Access::Public, [&s](Ctx& c) { return login(s, c); });
    r.post("/auth/register", Access::Public, [&s](Ctx& c) { return registerAccount(s, c); });
    r.get("/auth/me", Access::Player, [&s](Ctx& c) { return me(s, c); });
    r.post("/auth/logout", Access::Player, [&s](Ctx& c) { return logout(s, c); });
}

}  // namespace portal
