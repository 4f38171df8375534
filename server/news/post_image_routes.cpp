// Console image storage for posts: POST /admin/news-post-images (multipart
// part `file`) and POST /admin/news-post-images/link (`url`, fetched here).
#include <httplib.h>

#include "server/app/route_families.h"
#include "server/http/fields.h"
#include "server/media/image_fetcher.h"

namespace portal {

namespace {

// Common last step of both routes. The type is taken from the bytes, not from the file name or the
// type the client declared; originalName is only echoed in the reply.
Reply store(Services& s, Ctx& c, const std::string& bytes, const std::string& originalName) {
    if (bytes.empty()) return fail(400, "File ảnh trống");
    if (bytes.size() > s.opt.maxImageBytes) return fail(413, "Ảnh vượt quá dung lượng cho phép");
    auto type = media::sniffImageType(bytes);
    if (!type) return fail(415, "Chỉ chấp nhận ảnh PNG, JPEG, GIF hoặc WEBP");
    auto saved = s.uploads.save("news", *type, bytes);
    if (!saved) return serverError();
    // Comes after a successful save, so the log names only files that were stored.
    s.log.record(c.actor(), "upload_image", "Lưu ảnh bài viết " + saved->publicPath, c.address());
    return ok({{"message", "Đã lưu ảnh"},
               {"url", saved->publicPath},
               {"file", {{"URL", saved->publicPath}, {"url", saved->publicPath}, {"name", originalName},
                         {"size", saved->size}}}});
}

Reply upload(Services& s, Ctx& c) {
    // Both tests come before get_file_value, so the part is known to exist when it is read.
    if (!c.req.is_multipart_form_data() || !c.req.has_file("file")) return fail(400, "Thiếu file ảnh");
    auto file = c.req.get_file_value("file");
    return store(s, c, file.content, file.filename);
}

Reply fromLink(Services& s, Ctx& c) {
    auto body = c.json();
    if (!body) return badJson();
    Fields f(*body);
    auto url = f.text("url", true, 4000);
    // Must pass before *url is used below, because url holds no value when the field was missing
    // or bad.
    if (!f.ok()) return fail(400, "Link ảnh trống");
    // The fetcher gets the same size cap that store checks, so an oversized link is refused while
    // fetching.
    media::FetchLimits limits{s.opt.maxImageBytes, s.opt.fetchTimeoutSeconds, s.opt.allowPrivateFetch};
    auto bytes = media::fetchImageBytes(*url, limits);
    if (!bytes) return fail(400, bytes.error().text());
    // There is no upload file name here, so the link itself is passed as the original name.
    return store(s, c, *bytes, *url);
}

}  // namespace

void registerPostImageRoutes(Router& r, Services& s) {
    r.post("/admin/news-post-images", Access::Admin, [&s](Ctx& c) { return upload(s, c); });
    r.post("/admin/news-post-images/link", Access::Admin, [&s](Ctx& c) { return fromLink(s, c); });
}

}  // namespace portal
