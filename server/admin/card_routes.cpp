// Console card types: GET/POST /admin/cards, PATCH/DELETE /admin/cards/<id>.
#include "core/text.h"
#include "server/app/route_families.h"
#include "server/http/fields.h"

namespace portal {

namespace {

core::Json cardJson(const db::Row& r) {
    return core::Json{{"ID", r.integer("id")},
                      {"cardKey", r.text("card_key")},
                      {"cardName", r.text("card_name")},
                      {"rate", r.integer("rate")},
                      {"status", r.integer("status")}};
}

struct CardForm {
    std::optional<std::string> key, name;
    std::optional<int64_t> rate, status;
};

std::optional<Reply> readForm(const core::Json& body, CardForm& f) {
    Fields in(body);
    f.key = in.text("cardKey", false, 40);
    f.name = in.text("cardName", false, 100);
    f.rate = in.integer("rate", false, 1, 100);
    f.status = in.integer("status", false, 0, 1);
    if (!in.ok()) return invalidField(in.firstBad());
    if (f.key) {
        f.key = core::toUpper(core::trim(*f.key));
        bool good = !f.key->empty();
        for (char ch : *f.key) good = good && ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_');
        if (!good) return fail(400, "Mã thẻ chỉ gồm chữ, số và dấu _");
    }
    if (f.name) f.name = core::trim(*f.name);
    return std::nullopt;
}

Reply list(Services& s) {
    auto rows = s.cards.all();
    if (!rows) return serverError();
    core::Json items = core::Json::array();
    for (const auto& r : *rows) items.push_back(cardJson(r));
    return ok({{"list", items}});
}

Reply create(Services& s, Ctx& c) {
    auto body = c.json();
    if (!body) return badJson();
    CardForm f;
    if (auto bad = readForm(*body, f)) return *bad;
    if (!f.key || !f.name || f.name->empty()) return fail(400, "Vui lòng nhập tên và mã loại thẻ");
    if (s.cards.create({*f.key, *f.name, f.rate.value_or(100), f.status.value_or(0)}))
        return fail(409, "Mã thẻ đã tồn tại");
    s.log.record(c.actor(), "create_card", "Thêm loại thẻ " + *f.key, c.address());
    return ok({{"message", "Đã thêm loại thẻ"}});
}

Reply update(Services& s, Ctx& c) {
    auto id = parseInteger(c.param(1));
    if (!id) return notFound("loại thẻ");
    auto body = c.json();
    if (!body) return badJson();
    CardForm f;
    if (auto bad = readForm(*body, f)) return *bad;
    auto cur = s.cards.byId(*id);
    if (!cur) return serverError();
    if (!*cur) return notFound("loại thẻ");
    const db::Row& old = **cur;
    if (s.cards.update(*id, {f.key.value_or(old.text("card_key")), f.name.value_or(old.text("card_name")),
                             f.rate.value_or(old.integer("rate")), f.status.value_or(old.integer("status"))}))
        return fail(409, "Mã thẻ đã tồn tại");
    s.log.record(c.actor(), "update_card", "Sửa loại thẻ #" + std::to_string(*id), c.address());
    return ok({{"message", "Đã cập nhật loại thẻ"}});
}

Reply remove(Services& s, Ctx& c) {
    auto id = parseInteger(c.param(1));
    if (!id) return notFound("loại thẻ");
    auto r = s.cards.remove(*id);
    if (!r) return serverError();
    if (!*r) return notFound("loại thẻ");
    s.log.record(c.actor(), "delete_card", "Xoá loại thẻ #" + std::to_string(*id), c.address());
    return ok({{"message", "Đã xoá"}});
}

}  // namespace

void registerCardRoutes(Router& r, Services& s) {
    r.get("/admin/cards", Access::Admin, [&s](Ctx&) { return list(s); });
    r.post("/admin/cards", Access::Admin, [&s](Ctx& c) { return create(s, c); });
    r.patch("/admin/cards/([^/]+)", Access::Admin, [&s](Ctx& c) { return update(s, c); });
    r.del("/admin/cards/([^/]+)", Access::Admin, [&s](Ctx& c) { return remove(s, c); });
}

}  // namespace portal
