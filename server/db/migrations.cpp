/*
 * Brings a database's schema up to the newest change in a given list. The stamped version is read
 * first, and a stamp above the list's last number ends the run before anything is written. After
 * that each newer change runs in its own transaction, in list order, with `report.to` marking how
 * far the run has come.
 */
#include "server/db/migrations.h"

#include <string>

namespace db {

core::Result<MigrationReport> migrate(Database& db, std::span<const Migration> migrations,
                                      std::string_view knownTable) {
    // Relies on the list being ordered; with an empty list any stamped database counts as newer.
    const int64_t latest = migrations.empty() ? 0 : migrations.back().version;
    MigrationReport report;
    auto found = db.schemaVersion();
    if (!found) return found.error();
    report.from = report.to = *found;
    if (*found > latest)
        return core::Error("the database has schema version " + std::to_string(*found) +
                           ", newer than this program knows (" + std::to_string(latest) +
                           "); it was left unchanged: run the newer program, or restore a backup made for this one");
    // Version 0 means either a new database or one from before stamping, and the known table tells
    // them apart. Only the report differs: the same migrations run for both.
    if (*found == 0) {
        auto legacy = db.hasTable(std::string(knownTable));
        if (!legacy) return legacy.error();
        report.adopted = *legacy;
    }
    for (const Migration& m : migrations) {
        if (m.version <= report.to) continue;
        // Read the version again under the write lock: another process
        // starting on the same file may have applied this one meanwhile.
        auto st = db.transaction([&]() -> core::Status {
            auto now = db.schemaVersion();
            if (!now) return now.error();
            // Applied by someone else meanwhile, which counts as success: `report.to` still moves
            // on below.
            if (*now >= m.version) return std::nullopt;
            if (*now != m.version - 1)
                return core::Error("found version " + std::to_string(*now) + " before migration " +
                                   std::to_string(m.version));
            if (auto e = db.execScript(m.sqlFor(db.dialect()))) return e;
            if (auto e = db.setSchemaVersion(m.version)) return e;
            return std::nullopt;
        });
        if (st)
            return core::Error("schema migration " + std::to_string(m.version) + " (" + std::string(m.name) + ")",
                               *st);
        report.to = m.version;
    }
    return report;
}

}  // namespace db
