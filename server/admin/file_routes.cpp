// Console files: GET/POST /admin/files (multipart part `file`), DELETE /admin/files/<id>.
// Stored under "uploads/files" with generated names; served as attachments.
#include <httplib.h>

#include <system_error>

#include "core/text.h"
#include "server/app/route_families.h"
#include "server/http/fields.h"
#include "server/media/upload_store.h"
#include "server/users/user_json.h"

namespace portal {

namespace {

Reply list(Services& s) {
    auto rows = s.files.all();
    if (!rows) return serverError();
    core::Json items = core::Json::array();
    for (const auto& r : *rows)
        items.push_back({{"ID", r.integer("id")},
                         {"Name", r.text("name")},
                         {"Size", r.integer("size")},
                         {"Path", r.text("stored_path")},
                         {"createdAt", users::isoTime(r.integer("created_at"))}});
    return ok({{"files", items}});
}

// The display name: the last path element, control characters dropped.
std::string displayName(const std::string& raw) {
    std::string name = raw;
    if (auto slash = name.find_last_of("/\\"); slash != std::string::npos) name = name.substr(slash + 1);
    std::string out;
    for (unsigned char ch : name)
        if (ch >= 0x20 && ch != 0x7F) out.push_back(static_cast<char>(ch));
    if (out.size() > 200 || !core::isValidUtf8(out)) out = "file";
    return out.empty() ? "file" : out;
}

Reply upload(Services& s, Ctx& c) {
    if (!c.req.is_multipart_form_data() || !c.req.has_file("file")) return fail(400, "Thiếu file tải lên");
    auto file = c.req.get_file_value("file");
    if (file.content.empty()) return fail(400, "File trống");
    if (file.content.size() > s.opt.maxFileBytes) return fail(413, "File vượt quá dung lượng cho phép");
    std::string name = displayName(file.filename);
    auto saved = s.uploads.save("files", media::safeExtension(name), file.content);
    if (!saved) return serverError();
    if (s.files.add(name, saved->publicPath, saved->size, s.now())) return serverError();
    s.log.record(c.actor(), "upload_file", "Tải lên file " + name, c.address());
    return ok({{"message", "Upload thành công"}, {"file", {{"Name", name}, {"Path", saved->publicPath}}}});
}

Reply remove(Services& s, Ctx& c) {
    auto id = parseInteger(c.param(1));
    if (!id) return notFound("file");
    auto row = s.files.byId(*id);
    if (!row) return serverError();
    if (!*row) return notFound("file");
    if (auto local = s.uploads.localPathOf((*row)->text("stored_path"))) {
        std::error_code ec;
        std::filesystem::remove(*local, ec);
    }
    if (s.files.remove(*id)) return serverError();
    s.log.record(c.actor(), "delete_file", "Xoá file " + (*row)->text("name"), c.address());
    return ok({{"message", "Đã xoá"}});
}

}  // namespace

void registerFileRoutes(Router& r, Services& s) {
    r.get("/admin/files", Access::Admin, [&s](Ctx&) { return list(s); });
    r.post("/admin/files", Access::Admin, [&s](Ctx& c) { return upload(s, c); });
    r.del("/admin/files/([^/]+)", Access::Admin, [&s](Ctx& c) { return remove(s, c); });
}

}  // namespace portal
