/*
 * Builds the shared services over one database, one secret box and the clock from the options, and
 * works out the origin for absolute links.
 */
#include "server/app/services.h"

#include <httplib.h>

#include "core/text.h"

namespace portal {

// Members initialise in declaration order, so opt, dbPtr, db and secrets must stay declared ahead
// of the members built from them. Those read the members, since the arguments have been moved
// from.
Services::Services(PortalOptions options, std::unique_ptr<db::Database> database, auth::SecretBox secretBox)
    : opt(std::move(options)),
      dbPtr(std::move(database)),
      db(*dbPtr),
      hasher(opt.fastPasswordHash),
      secrets(std::move(secretBox)),
      sessions(db, opt.clock, secrets),
      throttle(db, opt.clock, auth::LoginThrottle::Limits{}),
      // An internet café registers a few players an hour from one address;
      // each registration costs a full password hash.
      registrations(db, opt.clock, auth::LoginThrottle::Limits{0, 10, 3600}),
      settings(db),
      uploads(opt.dataDir / "uploads"),
      log(db, opt.clock),
      users(db),
      admins(db),
      news(db),
      transactions(db),
      cards(db),
      files(db),
      gameLink(settings, secrets),
      credits(db, gameLink, opt.clock) {}

std::string Services::publicOrigin(const httplib::Request& req) const {
    if (!core::isBlank(opt.publicUrl)) return core::trimSpaceAndSlashes(opt.publicUrl);
    std::string host = req.get_header_value("Host");
    if (host.empty()) host = opt.host + ":" + std::to_string(opt.port);
    return (opt.trustedProxies.forwardedHttps(req) ? "https://" : "http://") + host;
}

}  // namespace portal
