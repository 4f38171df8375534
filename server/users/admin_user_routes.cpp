// Console users: GET /admin/users (page, limit, q), POST /admin/users,
// PATCH and DELETE /admin/users/<account>.
#include "core/text.h"
#include "server/app/route_families.h"
#include "server/http/fields.h"
#include "server/http/paging.h"
#include "server/users/user_json.h"

namespace portal {

namespace {

Reply list(Services& s, Ctx& c) {
    Paging pg;
    if (auto bad = readPaging(c, pg, 200)) return *bad;
    std::string q = core::trim(c.query("q").value_or(""));
    auto found = s.users.search(q, pg.limit, pg.offset());
    if (!found) return serverError();
    core::Json list = core::Json::array();
    for (const auto& r : found->rows) list.push_back(users::userJson(r));
    return ok({{"users", list}, {"total", found->total}, {"page", pg.page}, {"limit", pg.limit}});
}

struct UserForm {
    std::optional<std::string> account, email, phone, password;
    std::optional<int64_t> status, point1, point2;
};

std::optional<Reply> readForm(const core::Json& body, UserForm& u) {
    Fields f(body);
    u.account = f.text("account", false, 64);
    u.email = f.text("email", false, 200);
    u.phone = f.text("phone", false, 40);
    u.password = f.text("password", false, 128);
    u.status = f.integer("nExtPoint", false, INT32_MIN, INT32_MAX);
    u.point1 = f.integer("nExtPoint1", false, 0, 2'000'000'000);
    u.point2 = f.integer("nExtPoint2", false, 0, 2'000'000'000);
    if (!f.ok()) return invalidField(f.firstBad());
    if (u.status) u.status = *u.status == 0 ? 0 : 1;
    if (u.email) {
        u.email = core::trim(*u.email);
        if (!u.email->empty() && !users::validEmail(*u.email)) return fail(400, "Email không hợp lệ");
    }
    if (u.phone) {
        u.phone = core::trim(*u.phone);
        if (!u.phone->empty() && !users::validPhone(*u.phone)) return fail(400, "Số điện thoại không hợp lệ");
    }
    if (u.password && !u.password->empty() && !users::validPassword(*u.password))
        return fail(400, "Mật khẩu phải dài 6-64 ký tự");
    return std::nullopt;
}

Reply create(Services& s, Ctx& c) {
    auto body = c.json();
    if (!body) return badJson();
    UserForm u;
    if (auto bad = readForm(*body, u)) return *bad;
    std::string account = core::trim(u.account.value_or(""));
    if (account.empty()) return fail(400, "Vui lòng nhập tài khoản");
    if (!users::validAccountName(account)) return fail(400, "Tài khoản phải dài 4-20 ký tự, chỉ gồm chữ, số và dấu _");
    if (u.password.value_or("").empty()) return fail(400, "Vui lòng nhập mật khẩu");
    auto hash = s.hasher.hash(*u.password);
    if (!hash) return serverError();
    if (s.users.create({account, *hash, *hash, u.email.value_or(""), u.phone.value_or(""), u.status.value_or(1),
                        u.point1.value_or(0), u.point2.value_or(0), s.now()}))
        return fail(409, "Tài khoản đã tồn tại");
    s.log.record(c.actor(), "create_user", "Tạo user " + account, c.address());
    return ok({{"message", "Tạo user thành công"}});
}

Reply update(Services& s, Ctx& c) {
    std::string account = c.param(1);
    auto body = c.json();
    if (!body) return badJson();
    UserForm u;
    if (auto bad = readForm(*body, u)) return *bad;
    auto cur = s.users.byAccount(account);
    if (!cur) return serverError();
    if (!*cur) return notFound("user");
    const db::Row& old = **cur;
    int64_t id = old.integer("id");
    auto st = s.db.transaction([&]() -> core::Status {
        if (auto e = s.users.update(id, {u.email.value_or(old.text("email")), u.phone.value_or(old.text("phone")),
                                         u.status.value_or(old.integer("n_ext_point")),
                                         u.point1.value_or(old.integer("n_ext_point1")),
                                         u.point2.value_or(old.integer("n_ext_point2"))}))
            return e;
        if (u.password && !u.password->empty()) {
            auto h = s.hasher.hash(*u.password);
            if (!h) return h.error();
            if (auto e = s.users.setPasswordHash(id, *h)) return e;
        }
        return std::nullopt;
    });
    if (st) return serverError();
    // A locked account or a new password ends the player's sessions.
    if (u.status.value_or(1) == 0 || (u.password && !u.password->empty()))
        s.sessions.revokeOthers(Principal::Kind::Player, id, 0);
    s.log.record(c.actor(), "update_user", "Cập nhật user " + old.text("account"), c.address());
    return ok({{"message", "Cập nhật thành công"}});
}

Reply remove(Services& s, Ctx& c) {
    std::string account = c.param(1);
    auto cur = s.users.idOf(account);
    if (!cur) return serverError();
    if (!*cur) {
        // The console falls back to the id when a row has no account.
        auto byId = parseInteger(account);
        auto known = byId ? s.users.exists(*byId) : core::Result<bool>(false);
        if (!known || !*known) return notFound("user");
        *cur = *byId;
    }
    if (s.users.remove(**cur)) return serverError();
    s.log.record(c.actor(), "delete_user", "Xoá user " + account, c.address());
    return ok({{"message", "Đã xoá"}});
}

}  // namespace

void registerAdminUserRoutes(Router& r, Services& s) {
    r.get("/admin/users", Access::Admin, [&s](Ctx& c) { return list(s, c); });
    r.post("/admin/users", Access::Admin, [&s](Ctx& c) { return create(s, c); });
    r.patch("/admin/users/([^/]+)", Access::Admin, [&s](Ctx& c) { return update(s, c); });
    r.del("/admin/users/([^/]+)", Access::Admin, [&s](Ctx& c) { return remove(s, c); });
}

}  // namespace portal
