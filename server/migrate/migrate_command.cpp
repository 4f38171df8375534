/*
 * Copies a portal's SQLite database into an empty PostgreSQL database as a command-line step. The
 * arguments are read and checked first, then both databases are opened, and moveData compares
 * schema versions, makes sure the target has no tables, and creates and fills them in one
 * transaction. Bad arguments and failed work end through separate helpers that print to stderr and
 * supply the exit status.
 */
#include "server/migrate/migrate_command.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>

#include "server/db/data_mover.h"
#include "server/db/postgres_target.h"
#include "server/db/schema.h"

namespace migrate {

namespace {

// Returning the status lets a caller print and leave in a single return statement.
int usage(const std::string& why) {
    std::cerr << "tavrin-portal: " << why << "\n"
              << "usage: tavrin-portal migrate-data --from DIR --to postgresql://USER@HOST:PORT/DATABASE "
                 "[--to-password-file FILE]\n"
              << "       (or the password in TAVRIN_PORTAL_DATABASE_PASSWORD, PGPASSWORD or ~/.pgpass)\n";
    return 2;
}

int fail(const std::string& why) {
    std::cerr << "tavrin-portal: migrate-data: " << why << "\n";
    return 1;
}

// Both checks come before the first write, so a refused move leaves the target untouched. On
// success it returns a row count for each copied table.
core::Result<std::vector<db::TableCopy>> moveData(db::Database& from, db::Database& to) {
    auto version = from.schemaVersion();
    if (!version) return version.error();
    const int64_t latest = db::portalSchemaVersion();
    // The versions must be equal because the target's tables are created from this program's own
    // schema, and rows of another version might not fit them.
    if (*version < latest)
        return core::Error("portal.db has schema version " + std::to_string(*version) + ", older than this program's " +
                           std::to_string(latest) + ": start this tavrin-portal on the folder once to bring it up to date");
    if (*version > latest)
        return core::Error("portal.db has schema version " + std::to_string(*version) + ", newer than this program's " +
                           std::to_string(latest) + ": use the newer tavrin-portal");
    auto existing = to.tableNames();
    if (!existing) return existing.error();
    if (!existing->empty()) {
        std::string names;
        // Joins the names with commas, as in "posts, users", with no comma before the first.
        for (const auto& n : *existing) names += (names.empty() ? "" : ", ") + n;
        return core::Error("the target database is not empty (tables: " + names +
                           "); migrate-data fills only an empty database");
    }
    // The tables and their rows in one transaction: a failure leaves the
    // target empty, ready for another try.
    std::vector<db::TableCopy> copied;
    auto st = to.transaction([&]() -> core::Status {
        auto schema = db::upgradeSchema(to);
        if (!schema) return core::Error("create the tables", schema.error());
        auto c = db::copyAllData(from, to);
        if (!c) return c.error();
        // The transaction body can return just a status, so the counts leave through this captured
        // variable.
        copied = std::move(*c);
        return std::nullopt;
    });
    if (st) return *st;
    return copied;
}

}  // namespace

bool isMigrateCommand(const std::string& command) { return command == "migrate-data"; }

int runMigrateCommand(const std::vector<std::string>& args) {
    std::optional<std::filesystem::path> from;
    db::PostgresSetting to;
    to.urlFromCommandLine = true;
    // A variable that is set but empty counts as not set.
    if (const char* pw = std::getenv("TAVRIN_PORTAL_DATABASE_PASSWORD"); pw && *pw) to.passwordFromEnvironment = pw;
    // Arguments are taken in pairs. With "--from", "d", "--to" the second round has i = 2 and i +
    // 1 = 3 = size, so "--to" is reported as lacking a value. The bounds test must stand before
    // the read of args[i + 1]. When an option is repeated, the last one wins.
    for (size_t i = 0; i < args.size(); i += 2) {
        if (i + 1 >= args.size() || args[i + 1].empty()) return usage(args[i] + " needs a value");
        const std::string& v = args[i + 1];
        if (args[i] == "--from") from = v;
        else if (args[i] == "--to") to.url = v;
        else if (args[i] == "--to-password-file") to.passwordFile = v;
        else return usage("unknown option " + args[i]);
    }
    if (!from) return usage("--from is required");
    if (to.url.empty()) return usage("--to is required");
    // A target that cannot be worked out counts as a bad argument, status 2, and is reported
    // before portal.db is looked for.
    auto target = db::postgresTarget(to);
    if (!target) return usage("--to: " + target.error().text());

    const std::filesystem::path file = *from / "portal.db";
    std::error_code ec;
    // With the error_code overload, a missing or unreadable path gives false instead of throwing,
    // so both end in the same message.
    if (!std::filesystem::is_regular_file(file, ec)) return fail("no portal.db in " + from->string());
    auto source = db::Database::open(file);
    if (!source) return fail(source.error().text());
    auto dest = db::Database::connect(*target);
    if (!dest) return fail(dest.error().text());
    auto copied = moveData(**source, **dest);
    if (!copied) return fail(copied.error().text());
    int64_t total = 0;
    // Reached after the transaction has succeeded, so the printed counts describe rows that are in
    // the target.
    for (const auto& t : *copied) {
        std::cout << "  " << t.table << ": " << t.rows << " rows\n";
        total += t.rows;
    }
    std::cout << "tavrin-portal: migrate-data: " << copied->size() << " tables, " << total
              << " rows copied and counted; start the portals with --database and the same data folder's "
                 "secret.key and uploads/\n";
    return 0;
}

}  // namespace migrate
