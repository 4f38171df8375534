/*
 * Moves a SQLite portal's rows into PostgreSQL by reading the source's own catalogue instead of a
 * fixed list of tables. copyAllData first checks both dialects and schema versions, then has
 * readSqliteTables order the tables by their foreign keys, and finally inserts row by row inside
 * one transaction on the target. An error returned from that transaction's function becomes the
 * result of the whole copy. Source and target rows are counted after each table, so a source that
 * is written to meanwhile can make the copy fail.
 */
#include "server/db/data_mover.h"

#include <algorithm>
#include <map>
#include <set>

namespace db {

namespace {

// Identifiers come from the source's own catalogue, never from a user; they
// are quoted all the same.
std::string quoted(const std::string& name) {
    // A quote inside the name is doubled, as SQL requires: a"b becomes "a""b".
    std::string out = "\"";
    for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

struct SourceTable {
    std::string name;
    std::vector<std::string> columns;
    std::set<std::string> parents;  // tables its foreign keys refer to
};

core::Result<std::vector<SourceTable>> readSqliteTables(Database& from) {
    auto names = from.tableNames();
    if (!names) return names.error();
    std::vector<SourceTable> tables;
    for (const std::string& name : *names) {
        SourceTable t{name, {}, {}};
        auto cols = from.query("SELECT name FROM pragma_table_info(?) ORDER BY cid", {name});
        if (!cols) return core::Error("columns of " + name, cols.error());
        for (const Row& c : *cols) t.columns.push_back(c.text("name"));
        // "table" is an SQL keyword, hence the quotes and the alias. A key over several columns
        // gives one row for each, which the set folds into one parent.
        auto fks = from.query("SELECT \"table\" AS parent FROM pragma_foreign_key_list(?)", {name});
        if (!fks) return core::Error("foreign keys of " + name, fks.error());
        // A reference to the table itself is left out, because a table waiting for itself could
        // never be placed.
        for (const Row& f : *fks)
            if (f.text("parent") != name) t.parents.insert(f.text("parent"));
        tables.push_back(std::move(t));
    }
    // Parents first; the portal's references form no cycle.
    std::vector<SourceTable> ordered;
    std::set<std::string> placed;
    // Each pass moves one table whose parents have all been placed. If b refers to a and the list
    // is b, a, the first pass takes a and the second b. A table without parents is ready at once.
    while (!tables.empty()) {
        auto ready = std::find_if(tables.begin(), tables.end(), [&](const SourceTable& t) {
            return std::all_of(t.parents.begin(), t.parents.end(), [&](const std::string& p) { return placed.count(p) > 0; });
        });
        // Also reached when a parent is not in the source's table list, since such a name is never
        // placed.
        if (ready == tables.end()) return core::Error("the tables' foreign keys refer to each other in a circle");
        // The name has to be recorded before the move on the next line empties the table entry.
        placed.insert(ready->name);
        ordered.push_back(std::move(*ready));
        tables.erase(ready);
    }
    return ordered;
}

core::Result<int64_t> rowCount(Database& d, const std::string& table) {
    auto row = d.one("SELECT COUNT(*) AS n FROM " + quoted(table));
    if (!row) return row.error();
    return row->has_value() ? (*row)->integer("n") : 0;
}

}  // namespace

core::Result<std::vector<TableCopy>> copyAllData(Database& from, Database& to) {
    if (from.dialect() != Dialect::sqlite || to.dialect() != Dialect::postgresql)
        return core::Error("data is copied from a SQLite portal to PostgreSQL");
    auto fromVersion = from.schemaVersion();
    if (!fromVersion) return fromVersion.error();
    auto toVersion = to.schemaVersion();
    if (!toVersion) return toVersion.error();
    // Equal versions are what allow the column names read from the source to be used unchanged in
    // the target's INSERT.
    if (*fromVersion != *toVersion)
        return core::Error("the source has schema version " + std::to_string(*fromVersion) + ", the target " +
                           std::to_string(*toVersion));
    auto tables = readSqliteTables(from);
    if (!tables) return core::Error("read the source's tables", tables.error());
    auto targetTables = to.tableNames();
    if (!targetTables) return targetTables.error();

    std::vector<TableCopy> copied;
    auto st = to.transaction([&]() -> core::Status {
        for (const SourceTable& t : *tables) {
            // Only tables of the source are looked at; one that exists in the target alone is
            // neither checked nor filled.
            if (std::find(targetTables->begin(), targetTables->end(), t.name) == targetTables->end())
                return core::Error("the target has no table " + t.name);
            auto n = rowCount(to, t.name);
            if (!n) return n.error();
            // This also refuses a second run onto a target that has already received rows.
            if (*n > 0) return core::Error("the target's table " + t.name + " is not empty");
            // Columns id and title give the lists "id", "title" and ?, ?, so there is one
            // placeholder per column.
            std::string cols, marks;
            for (const std::string& c : t.columns) {
                cols += (cols.empty() ? "" : ", ") + quoted(c);
                marks += marks.empty() ? "?" : ", ?";
            }
            const std::string insert = "INSERT INTO " + quoted(t.name) + " (" + cols + ") VALUES (" + marks + ")";
            // The whole table is read into memory before its first insert. Sorting by rowid fixes
            // the insert order, and would fail on a table declared WITHOUT ROWID.
            auto rows = from.query("SELECT " + cols + " FROM " + quoted(t.name) + " ORDER BY rowid");
            if (!rows) return core::Error("read " + t.name, rows.error());
            for (const Row& r : *rows) {
                std::vector<Value> values;
                values.reserve(t.columns.size());
                // Values are fetched by name in the order of t.columns, the same order in which
                // the INSERT lists its columns.
                for (const std::string& c : t.columns) values.push_back(r.value(c));
                auto w = to.run(insert, values);
                if (!w) return core::Error("copy " + t.name, w.error());
            }
            // Ids given explicitly leave an identity's counter where it was.
            if (std::find(t.columns.begin(), t.columns.end(), "id") != t.columns.end()) {
                // With `false` the next id is exactly the number given: after a highest id of 41
                // it is 42, and for an empty table 1. If the id column has no sequence, the
                // sequence name is NULL and setval does nothing.
                auto seq = to.one("SELECT setval(pg_get_serial_sequence(?, 'id'), COALESCE(MAX(id), 0) + 1, false) AS v "
                                  "FROM " + quoted(t.name),
                                  {t.name});
                if (!seq) return core::Error("continue the ids of " + t.name, seq.error());
            }
            auto source = rowCount(from, t.name), target = rowCount(to, t.name);
            if (!source) return source.error();
            if (!target) return target.error();
            if (*source != *target)
                return core::Error(t.name + ": " + std::to_string(*target) + " rows copied of " +
                                   std::to_string(*source));
            copied.push_back({t.name, *target});
        }
        return std::nullopt;
    });
    // A Status that holds a value is an error; an empty one means success.
    if (st) return *st;
    return copied;
}

}  // namespace db
