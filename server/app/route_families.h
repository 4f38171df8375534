#pragma once
// One registration function per endpoint family; each lives in its feature
// folder and adds its routes under the API root.
#include "server/app/services.h"
#include "server/http/router.h"

namespace portal {

void registerPlayerAuthRoutes(Router& r, Services& s);     // auth/player_auth_routes.cpp
void registerAdminAuthRoutes(Router& r, Services& s);      // auth/admin_auth_routes.cpp
void registerProfileRoutes(Router& r, Services& s);        // users/profile_routes.cpp
void registerAdminUserRoutes(Router& r, Services& s);      // users/admin_user_routes.cpp
void registerWebSettingRoutes(Router& r, Services& s);     // settings/web_setting_routes.cpp
void registerAppConfigRoutes(Router& r, Services& s);      // settings/app_config_routes.cpp
void registerConfigSettingRoutes(Router& r, Services& s);  // settings/config_setting_routes.cpp
void registerGameDbRoutes(Router& r, Services& s);         // settings/game_db_routes.cpp
void registerNewsRoutes(Router& r, Services& s);           // news/news_routes.cpp
void registerAdminNewsRoutes(Router& r, Services& s);      // news/admin_news_routes.cpp
void registerAdminBannerRoutes(Router& r, Services& s);     // news/admin_banner_routes.cpp
void registerPostImageRoutes(Router& r, Services& s);      // news/post_image_routes.cpp
void registerPlayerPaymentRoutes(Router& r, Services& s);  // payments/player_payment_routes.cpp
void registerPaymentCallbackRoutes(Router& r, Services& s);  // payments/callback_routes.cpp
void registerPaymentSettingRoutes(Router& r, Services& s);   // payments/payment_setting_routes.cpp
void registerCardRoutes(Router& r, Services& s);           // admin/card_routes.cpp
void registerDashboardRoutes(Router& r, Services& s);      // admin/dashboard_routes.cpp
void registerFileRoutes(Router& r, Services& s);           // admin/file_routes.cpp
void registerLogRoutes(Router& r, Services& s);            // logs/log_routes.cpp
void registerClientUpdateRoutes(Router& r, Services& s);   // update/client_update_routes.cpp
void registerManifestConfigRoutes(Router& r, Services& s);  // update/manifest_config_routes.cpp
// Only in builds with the shared list.pak writer (update/manifest_create_routes.cpp);
// otherwise update/manifest_create_unavailable.cpp answers that it is missing.
void registerManifestCreateRoutes(Router& r, Services& s);

}  // namespace portal
