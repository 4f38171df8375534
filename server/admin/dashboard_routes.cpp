// GET /admin/dashboard: figures computed from the database.
//   totalUsers        all player accounts
//   activeUsers       accounts not locked (nExtPoint 1)
//   todayTransactions transactions created since 00:00 UTC today
//   monthlyRevenue    VND of successful transactions since the 1st of this month (UTC)
//   recentTransactions the latest 10 transactions
#include <chrono>

#include "server/app/route_families.h"
#include "server/payments/transaction_records.h"

namespace portal {

namespace {

Reply dashboard(Services& s) {
    using namespace std::chrono;
    sys_seconds nowTp{seconds{s.now()}};
    auto today = floor<days>(nowTp);
    year_month_day ymd{today};
    sys_days monthStart{ymd.year() / ymd.month() / 1};
    int64_t dayStart = duration_cast<seconds>(today.time_since_epoch()).count();
    int64_t month = duration_cast<seconds>(monthStart.time_since_epoch()).count();

    auto totalUsers = s.users.count();
    auto activeUsers = s.users.countActive();
    auto todayTx = s.transactions.countCreatedSince(dayStart);
    auto revenue = s.transactions.revenueSince(month);
    auto recent = s.transactions.latest(10);
    if (!totalUsers || !activeUsers || !todayTx || !revenue || !recent) return serverError();
    core::Json rows = core::Json::array();
    for (const auto& r : *recent) {
        core::Json j = payments::transactionJson(r, s.now());
        j["status"] = r.integer("status");
        rows.push_back(j);
    }
    return ok({{"totalUsers", *totalUsers},
               {"activeUsers", *activeUsers},
               {"todayTransactions", *todayTx},
               {"monthlyRevenue", *revenue},
               {"recentTransactions", rows}});
}

}  // namespace

void registerDashboardRoutes(Router& r, Services& s) {
    r.get("/admin/dashboard", Access::Admin, [&s](Ctx&) { return dashboard(s); });
}

}  // namespace portal
