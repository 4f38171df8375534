// PATCH /user/profile: e-mail change, and the two passwords, which need the
// registered phone number (`phoneKey`).
#include "core/text.h"
#include "server/app/route_families.h"
#include "server/auth/password.h"
#include "server/http/fields.h"
#include "server/users/game_reply.h"
#include "server/users/user_json.h"

namespace portal {

namespace {

// The checks are the built-in store's; the changes land in the game's table.
Reply updateGame(Services& s, Ctx& c, gamedb::GameAccounts& game, const std::optional<std::string>& email,
                 const std::optional<std::string>& phoneKey, const std::optional<std::string>& pass1,
                 const std::optional<std::string>& pass2) {
    auto link = users::linkById(s.users, c.who->id);
    if (!link || !*link) return serverError();
    auto found = game.find((*link)->account);
    if (!found) return gameDbDown(s, found.error());
    if (!*found) return fail(401, "Phiên đăng nhập đã hết hạn, vui lòng đăng nhập lại");
    const auto& cur = **found;

    std::string mail = core::trim(email.value_or(""));
    bool mailChange = !mail.empty() && mail != cur.email;
    if (mailChange && !users::validEmail(mail)) return fail(400, "Email không hợp lệ");
    if (mailChange && game.table().email.empty()) return fail(400, "DB game không lưu email");
    std::string p1 = pass1.value_or(""), p2 = pass2.value_or("");
    bool passChange = !p1.empty() || !p2.empty();
    if (passChange) {
        if (cur.phone.empty()) return fail(400, "Tài khoản chưa đăng ký số điện thoại, không thể đổi mật khẩu");
        if (!auth::constantTimeEquals(core::trim(phoneKey.value_or("")), cur.phone))
            return fail(400, "Số điện thoại xác nhận không đúng");
        if ((!p1.empty() && !users::validPassword(p1)) || (!p2.empty() && !users::validPassword(p2)))
            return fail(400, "Mật khẩu phải dài 6-64 ký tự");
        if (!p2.empty() && game.table().password2.empty()) return fail(400, "DB game không có mật khẩu cấp 2");
    }
    if (!mailChange && !passChange) return fail(400, "Không có thông tin nào thay đổi");

    gamedb::AccountChange ch;
    if (mailChange) ch.email = mail;
    if (!p1.empty()) ch.password = p1;
    if (!p2.empty()) ch.password2 = p2;
    auto r = game.update(cur.account, ch);
    if (!r) return gameDbDown(s, r.error());
    if (!p1.empty()) s.sessions.revokeOthers(Principal::Kind::Player, c.who->id, c.who->sessionId);
    s.log.record(c.actor(), "update_profile",
                 std::string("Cập nhật hồ sơ") + (mailChange ? " (email)" : "") + (passChange ? " (mật khẩu)" : ""),
                 c.address());
    return ok({{"message", "Cập nhật thành công"}});
}

Reply update(Services& s, Ctx& c) {
    auto body = c.json();
    if (!body) return badJson();
    Fields f(*body);
    auto email = f.text("email", false, 200);
    auto phoneKey = f.text("phoneKey", false, 40);
    auto pass1 = f.text("password1", false, 128);
    auto pass2 = f.text("password2", false, 128);
    if (!f.ok()) return invalidField(f.firstBad());
    auto game = s.gameLink.accounts();
    if (!game) return gameDbDown(s, game.error());
    if (*game) return updateGame(s, c, **game, email, phoneKey, pass1, pass2);
    auto row = s.users.contact(c.who->id);
    if (!row || !*row) return serverError();

    std::string mail = core::trim(email.value_or(""));
    bool mailChange = !mail.empty() && mail != (*row)->text("email");
    if (mailChange && !users::validEmail(mail)) return fail(400, "Email không hợp lệ");
    std::string p1 = pass1.value_or(""), p2 = pass2.value_or("");
    bool passChange = !p1.empty() || !p2.empty();
    if (passChange) {
        std::string phone = (*row)->text("phone");
        if (phone.empty()) return fail(400, "Tài khoản chưa đăng ký số điện thoại, không thể đổi mật khẩu");
        if (!auth::constantTimeEquals(core::trim(phoneKey.value_or("")), phone))
            return fail(400, "Số điện thoại xác nhận không đúng");
        if ((!p1.empty() && !users::validPassword(p1)) || (!p2.empty() && !users::validPassword(p2)))
            return fail(400, "Mật khẩu phải dài 6-64 ký tự");
    }
    if (!mailChange && !passChange) return fail(400, "Không có thông tin nào thay đổi");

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
