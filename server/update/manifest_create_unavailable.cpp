// POST /admin/update-manifest/create in builds without the shared list.pak
// writer: the console is told to build the manifest on the client instead.
#include "server/app/route_families.h"

namespace portal {

void registerManifestCreateRoutes(Router& r, Services&) {
    r.post("/admin/update-manifest/create", Access::Admin, [](Ctx&) {
        return fail(501, "Server này chưa hỗ trợ tạo list.pak, hãy dùng \"Create ở client\"");
    });
}

}  // namespace portal
