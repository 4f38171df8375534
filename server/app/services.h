#pragma once
// The shared state every route family works with. Built once by
// PortalServer; all members are thread-safe.
#include <cstdint>
#include <memory>
#include <string>

#include "server/app/metrics.h"
#include "server/app/options.h"
#include "server/admin/card_store.h"
#include "server/admin/file_store.h"
#include "server/auth/admin_store.h"
#include "server/auth/login_throttle.h"
#include "server/auth/password.h"
#include "server/auth/secret_box.h"
#include "server/auth/sessions.h"
#include "server/db/database.h"
#include "server/logs/activity_log.h"
#include "server/media/upload_store.h"
#include "server/news/news_store.h"
#include "server/payments/transaction_store.h"
#include "server/settings/settings_store.h"
#include "server/users/user_store.h"

namespace httplib {
struct Request;
}

namespace portal {

struct Services {
    Services(PortalOptions options, std::unique_ptr<db::Database> database, auth::SecretBox secretBox);

    PortalOptions opt;
    std::unique_ptr<db::Database> dbPtr;
    db::Database& db;
    auth::PasswordHasher hasher;
    auth::SecretBox secrets;
    auth::SessionStore sessions;
    auth::LoginThrottle throttle;       // password checks
    auth::LoginThrottle registrations;  // new accounts, per address
    settings::SettingsStore settings;
    media::UploadStore uploads;
    logs::ActivityLog log;
    Metrics metrics;
    // The stores: every read and write of the database goes through one.
    users::UserStore users;
    auth::AdminStore admins;
    news::NewsStore news;
    payments::TransactionStore transactions;
    admin::CardStore cards;
    admin::FileStore files;

    int64_t now() const { return opt.clock(); }
    // The origin absolute links use: --public-url, else "http://" + Host
    // ("https://" when a trusted proxy says the client came over https).
    std::string publicOrigin(const httplib::Request& req) const;
    // Who sent `req` (see server/http/client_address.h).
    std::string clientAddress(const httplib::Request& req) const { return opt.trustedProxies.clientAddress(req); }
};

}  // namespace portal
