// PATCH /user/profile: e-mail change, and the two passwords, which need the
// registered phone number (`phoneKey`).
#include "core/text.h"
#include "server/app/route_families.h"
#include "server/auth/password.h"
#include "server/http/fields.h"
#include "server/users/user_json.h"

namespace portal {

namespace {

// Both passwords and the e-mail are optional. All checks run before the first write, so a refused
// request changes nothing, and a missing user row answers as a server error.
Reply update(Services& s, Ctx& c) {
    auto body = c.json();
    if (!body) return badJson();
    Fields f(*body);
    auto email = f.text("email", false, 200);
    auto phoneKey = f.text("phoneKey", false, 40);
    auto pass1 = f.text("password1", false, 128);
    auto pass2 = f.text("password2", false, 128);
    if (!f.ok()) return invalidField(f.firstBad());
    auto row = s.users.contact(c.who->id);
    if (!row || !*row) return serverError();

    std::string mail = core::trim(email.value_or(""));
    // An empty or unchanged e-mail counts as no change, so this route cannot clear a stored
    // address.
    bool mailChange = !mail.empty() && mail != (*row)->text("email");
    if (mailChange && !users::validEmail(mail)) return fail(400, "Email không hợp lệ");
    std::string p1 = pass1.value_or(""), p2 = pass2.value_or("");
    bool passChange = !p1.empty() || !p2.empty();
    if (passChange) {
        std::string phone = (*row)->text("phone");
        // This test must come before the comparison: a missing phoneKey becomes "", which would
        // equal an empty stored phone.
        if (phone.empty()) return fail(400, "Tài khoản chưa đăng ký số điện thoại, không thể đổi mật khẩu");
        if (!auth::constantTimeEquals(core::trim(phoneKey.value_or("")), phone))
            return fail(400, "Số điện thoại xác nhận không đúng");
        // Either password may be sent alone, and an empty one is left as it is. A valid password1
        // with a three-byte password2 stores neither.
        if ((!p1.empty() && !users::validPassword(p1)) || (!p2.empty() && !users::validPassword(p2)))
            return fail(400, "Mật khẩu phải dài 6-64 ký tự");
    }
    if (!mailChange && !passChange) return fail(400, "Không có thông tin nào thay đổi");

    // A Status that holds a value is an error and nullopt is success, hence "if (auto e = ...)
    // return e". The first failure skips the remaining writes.
    auto st = s.db.transaction([&]() -> core::Status {
        if (mailChange)
            if (auto e = s.users.setEmail(c.who->id, mail)) return e;
        if (!p1.empty()) {
            auto h = s.hasher.hash(p1);
            if (!h) return h.error();
            if (auto e = s.users.setPasswordHash(c.who->id, *h)) return e;
        }
        if (!p2.empty()) {
            auto h = s.hasher.hash(p2);
            if (!h) return h.error();
            if (auto e = s.users.setPassword2Hash(c.who->id, *h)) return e;
        }
        return std::nullopt;
    });
    if (st) return serverError();
    // Runs after the transaction has succeeded, and for password1 only. The current session id is
    // passed so that the player making the change stays signed in.
    if (!p1.empty()) s.sessions.revokeOthers(Principal::Kind::Player, c.who->id, c.who->sessionId);
    s.log.record(c.actor(), "update_profile",
                 std::string("Cập nhật hồ sơ") + (mailChange ? " (email)" : "") + (passChange ? " (mật khẩu)" : ""),
                 c.address());
    return ok({{"message", "Cập nhật thành công"}});
}

}  // namespace

void registerProfileRoutes(Router& r, Services& s) {
    r.patch("/user/profile", Access::Player, [&s](Ctx& c) { return update(s, c); });
}

}  // namespace portal
