// The portal's JSON bodies: any bytes sent to the routes that read one, as a
// player or an admin. Every request is answered, and never with a handler's
// exception (500). Routes that reach other hosts, end the rig's sessions or
// change its passwords are left out.
#include "fuzz/portal_rig.h"

namespace {

struct Route {
    const char* method;
    const char* path;
    enum { Public, Player, Admin } access;
};

constexpr Route kRoutes[] = {
    {"POST", "/api/auth/register", Route::Public},
    {"POST", "/api/auth/login", Route::Public},
    {"POST", "/api/admin/login", Route::Public},
    {"POST", "/api/admin/refresh", Route::Public},
    {"PATCH", "/api/user/profile", Route::Player},
    {"POST", "/api/payment/card", Route::Player},
    {"POST", "/api/payment/bank/create", Route::Player},
    {"POST", "/api/payment/bank/cancel", Route::Player},
    {"POST", "/api/payments/qr", Route::Player},
    {"PATCH", "/api/admin/config-settings", Route::Admin},
    {"PATCH", "/api/admin/settings", Route::Admin},
    {"PUT", "/api/admin/app-config", Route::Admin},
    {"PUT", "/api/admin/payment-settings", Route::Admin},
    {"PUT", "/api/admin/update-manifest/config", Route::Admin},
    {"POST", "/api/admin/cards", Route::Admin},
    {"PATCH", "/api/admin/cards/1", Route::Admin},
    {"POST", "/api/admin/news-posts", Route::Admin},
    {"PATCH", "/api/admin/news-posts/1", Route::Admin},
    {"POST", "/api/admin/news-banners", Route::Admin},
    {"PATCH", "/api/admin/news-banners/1", Route::Admin},
    {"POST", "/api/admin/users", Route::Admin},
    {"PATCH", "/api/admin/users/999999", Route::Admin},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    auto& rig = fuzz::PortalRig::instance();
    const Route& route = kRoutes[data[0] % std::size(kRoutes)];
    const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
    fuzz::PortalRig::Headers headers;
    if (route.access != Route::Public) headers = rig.bearer(route.access == Route::Admin);
    bool expired = false;
    rig.isolated([&] {
        auto r = rig.send(route.method, route.path, body, headers);
        fuzz::PortalRig::checkAnswer(r, std::string(route.method) + " " + route.path);
        expired = r.status == 401 && route.access != Route::Public;
    });
    if (expired) rig.signIn();
    return 0;
}
