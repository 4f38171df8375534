/*
 * Gives the rest of the server one interface to SQLite and PostgreSQL. open() and connect() each
 * choose an Engine, which the Database then owns and passes its calls on to. query(), run() and
 * one() share the engine's step() and differ only in what they keep of its result. The Row
 * accessors convert the stored value to the type asked for, so callers need not know which type
 * the engine delivered.
 */
#include "server/db/database.h"

#include "server/db/engine.h"

#include <charconv>

namespace db {

// A column that is not in the row counts as NULL, so a misspelt name is not reported here.
bool Row::isNull(const std::string& name) const {
    auto it = cols_.find(name);
    return it == cols_.end() || std::holds_alternative<std::nullptr_t>(it->second);
}

Value Row::value(const std::string& name) const {
    auto it = cols_.find(name);
    return it == cols_.end() ? Value(nullptr) : it->second;
}

// Numbers become text, a double with std::to_string's six decimals: 1.5 gives "1.500000". NULL and
// a missing column both give an empty string.
std::string Row::text(const std::string& name) const {
    auto it = cols_.find(name);
    if (it == cols_.end()) return "";
    const Value& v = it->second;
    if (auto s = std::get_if<std::string>(&v)) return *s;
    if (auto i = std::get_if<int64_t>(&v)) return std::to_string(*i);
    if (auto d = std::get_if<double>(&v)) return std::to_string(*d);
    return "";
}

int64_t Row::integer(const std::string& name, int64_t fallback) const {
    auto it = cols_.find(name);
    if (it == cols_.end()) return fallback;
    const Value& v = it->second;
    if (auto i = std::get_if<int64_t>(&v)) return *i;
    // The fraction is cut off towards zero: 2.9 gives 2 and -2.9 gives -2.
    if (auto d = std::get_if<double>(&v)) return static_cast<int64_t>(*d);
    if (auto s = std::get_if<std::string>(&v)) {
        int64_t out = 0;
        auto [p, ec] = std::from_chars(s->data(), s->data() + s->size(), out);
        // The whole text must be a number that fits: "12" gives 12, while "12a", "+5", an empty
        // string and an overflowing value give the fallback.
        if (ec == std::errc() && p == s->data() + s->size()) return out;
    }
    return fallback;
}

bool isPostgresUrl(std::string_view url) {
    return url.starts_with("postgresql://") || url.starts_with("postgres://");
}

bool urlHasPassword(std::string_view url) {
    auto scheme = url.find("://");
    if (scheme == std::string_view::npos) return false;
    auto rest = url.substr(scheme + 3);
    auto at = rest.find('@');
    if (at == std::string_view::npos) return false;
    auto userinfo = rest.substr(0, at);
    // Only before the host: an '@' further on belongs to the path or query.
    if (userinfo.find('/') != std::string_view::npos) return false;
    return userinfo.find(':') != std::string_view::npos;
}

Database::Database(std::unique_ptr<Engine> engine) : engine_(std::move(engine)) {}
// Defined here, where engine.h is included, because unique_ptr needs the complete Engine type to
// delete it.
Database::~Database() = default;

core::Result<std::unique_ptr<Database>> Database::open(const std::filesystem::path& file) {
    auto e = openSqliteEngine(file);
    if (!e) return e.error();
    return std::unique_ptr<Database>(new Database(std::move(*e)));
}

core::Result<std::unique_ptr<Database>> Database::connect(const PostgresTarget& target) {
    auto e = connectPostgresEngine(target);
    if (!e) return e.error();
    return std::unique_ptr<Database>(new Database(std::move(*e)));
}

Dialect Database::dialect() const { return engine_->dialect(); }

core::Status Database::execScript(std::string_view sql) { return engine_->execScript(sql); }

core::Result<Rows> Database::query(std::string_view sql, const std::vector<Value>& params) {
    return engine_->step(sql, params, nullptr);
}

// step() reports the number of changed rows through the pointer; any rows it returns are dropped.
core::Result<int64_t> Database::run(std::string_view sql, const std::vector<Value>& params) {
    int64_t changes = 0;
    auto r = engine_->step(sql, params, &changes);
    if (!r) return r.error();
    return changes;
}

// There are three outcomes: an error, an empty optional when nothing matched, or the first row.
// Callers therefore check the result and then has_value(). No LIMIT is added, so a broad query
// still fetches all its rows before the rest are dropped.
core::Result<std::optional<Row>> Database::one(std::string_view sql, const std::vector<Value>& params) {
    auto r = engine_->step(sql, params, nullptr);
    if (!r) return r.error();
    if (r->empty()) return std::optional<Row>();
    return std::optional<Row>(std::move(r->front()));
}

core::Result<int64_t> Database::insertReturningId(std::string_view sql, const std::vector<Value>& params) {
    return engine_->insertReturningId(sql, params);
}

core::Result<int64_t> Database::schemaVersion() {
    auto v = engine_->schemaVersion();
    if (!v) return core::Error("read schema version", v.error());
    return v;
}

core::Status Database::setSchemaVersion(int64_t version) {
    // A Status is true when it holds an error, so this branch is the failure, passed on with the
    // step that failed named in front.
    if (auto st = engine_->setSchemaVersion(version)) return core::Error("stamp schema version", *st);
    return std::nullopt;
}

core::Result<bool> Database::hasTable(const std::string& name) { return engine_->hasTable(name); }

core::Result<std::vector<std::string>> Database::tableNames() { return engine_->tableNames(); }

core::Status Database::checkIntegrity() { return engine_->checkIntegrity(); }

core::Status Database::snapshotTo(const std::filesystem::path& file) { return engine_->snapshotTo(file); }

core::Status Database::transaction(const std::function<core::Status()>& fn) { return engine_->transaction(fn); }

}  // namespace db
