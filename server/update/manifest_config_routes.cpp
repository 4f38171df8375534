// GET and PUT /admin/update-manifest/config: the saved source folder and
// output file of the server-side list.pak tool.
#include "server/app/route_families.h"
#include "server/http/fields.h"
#include "server/update/manifest_paths.h"

namespace portal {

namespace {

core::Json current(Services& s) {
    return {{"sourceDir", s.settings.text("manifest", "sourceDir", update::kDefaultSourceDir)},
            {"outputFile", s.settings.text("manifest", "outputFile", update::kDefaultOutputFile)}};
}

Reply get(Services& s) { return ok({{"config", current(s)}}); }

Reply put(Services& s, Ctx& c) {
    auto body = c.json();
    if (!body) return badJson();
    Fields f(*body);
    auto source = f.text("sourceDir", true, 1000);
    auto output = f.text("outputFile", true, 1000);
    if (!f.ok()) return invalidField(f.firstBad());
    if (auto r = update::resolveUploadsPath(s.opt.dataDir, *source, update::kDefaultSourceDir); !r)
        return fail(400, "Thư mục nguồn không hợp lệ: " + r.error().text());
    if (auto r = update::resolveUploadsPath(s.opt.dataDir, *output, update::kDefaultOutputFile); !r)
        return fail(400, "File output không hợp lệ: " + r.error().text());
    if (s.settings.set("manifest", "sourceDir", *source) || s.settings.set("manifest", "outputFile", *output))
        return serverError();
    s.log.record(c.actor(), "update_manifest_config", "Lưu đường dẫn tạo list.pak", c.address());
    return ok({{"message", "Đã lưu đường dẫn tạo list.pak"}, {"config", current(s)}});
}

}  // namespace

void registerManifestConfigRoutes(Router& r, Services& s) {
    r.get("/admin/update-manifest/config", Access::Admin, [&s](Ctx&) { return get(s); });
    r.put("/admin/update-manifest/config", Access::Admin, [&s](Ctx& c) { return put(s, c); });
}

}  // namespace portal
