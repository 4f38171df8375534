// The portal's query fields and path captures: paging, searches, slugs and
// ids from the address line, on the public, player and admin lists.
#include "fuzz/portal_rig.h"

namespace {

struct Route {
    const char* path;  // the fuzzed text follows it
    bool admin;
};

constexpr Route kRoutes[] = {
    {"/api/news/latest?", false},        {"/api/news/detail?", false},   {"/api/news/category/", false},
    {"/api/news/banners?", false},       {"/api/payment/history?", false}, {"/api/client-update/check?", false},
    {"/api/admin/users?", true},         {"/api/admin/logs?", true},      {"/api/admin/news-posts?", true},
    {"/api/admin/cards?", true},         {"/api/admin/files?", true},     {"/api/admin/dashboard?", true},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    auto& rig = fuzz::PortalRig::instance();
    const Route& route = kRoutes[data[0] % std::size(kRoutes)];
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    // Bytes a request line cannot carry go percent-encoded, as a browser sends them.
    std::string target = route.path;
    static const char* const kHex = "0123456789ABCDEF";
    for (unsigned char c : text) {
        if (c <= 0x20 || c >= 0x7f || c == '#') {
            target += '%';
            target += kHex[c >> 4];
            target += kHex[c & 15];
        } else {
            target += static_cast<char>(c);
        }
    }
    bool expired = false;
    rig.isolated([&] {
        auto r = rig.send("GET", target, "", rig.bearer(route.admin));
        fuzz::PortalRig::checkAnswer(r, "GET " + target);
        expired = r.status == 401;
    });
    if (expired) rig.signIn();
    return 0;
}
