/*
 * Keeps the SQL that builds the portal's tables as constant strings and lists them by version in
 * kMigrations, from which all three exported functions answer. Versions 1 and 2 have a separate
 * text for each engine, because ids, integer widths and case-blind names are declared differently
 * in SQLite and PostgreSQL. Versions 3 and 4 have one text, written in SQL that both engines
 * accept. upgradeSchema hands the list to migrate(), and portalSchemaVersion reads the number of
 * the last entry, so a schema change is a new string plus a new entry at the end.
 */
#include "server/db/schema.h"

#include <array>

namespace db {

namespace {
// Times are Unix seconds (UTC). Amounts are whole VND.
//
// Version 1 is the schema as it stood before versions were stamped, kept
// byte for byte: files made then hold these tables with user_version 0, and
// every statement creates only what is missing, so adopting such a file
// re-creates nothing. Later versions are plain changes appended below; an
// applied migration is never edited.
constexpr const char* kVersion1 = R"SQL(
CREATE TABLE IF NOT EXISTS users (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  account TEXT NOT NULL UNIQUE COLLATE NOCASE,
  password_hash TEXT NOT NULL,
  password2_hash TEXT NOT NULL DEFAULT '',
  email TEXT NOT NULL DEFAULT '',
  phone TEXT NOT NULL DEFAULT '',
  n_ext_point INTEGER NOT NULL DEFAULT 1,
  n_ext_point1 INTEGER NOT NULL DEFAULT 0,
  n_ext_point2 INTEGER NOT NULL DEFAULT 0,
  tien_that INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS admins (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  username TEXT NOT NULL UNIQUE COLLATE NOCASE,
  password_hash TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  last_login_at INTEGER
);
CREATE TABLE IF NOT EXISTS sessions (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  kind TEXT NOT NULL CHECK (kind IN ('player', 'admin')),
  subject_id INTEGER NOT NULL,
  access_hash TEXT NOT NULL UNIQUE,
  access_expires INTEGER NOT NULL,
  refresh_hash TEXT NOT NULL UNIQUE,
  refresh_expires INTEGER NOT NULL,
  revoked INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL
);
-- Refresh tokens already exchanged: one coming back means a copy was taken.
CREATE TABLE IF NOT EXISTS used_refresh_tokens (
  refresh_hash TEXT PRIMARY KEY,
  session_id INTEGER NOT NULL,
  used_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS settings (
  scope TEXT NOT NULL,
  key TEXT NOT NULL,
  value TEXT NOT NULL,
  PRIMARY KEY (scope, key)
);
CREATE TABLE IF NOT EXISTS news_posts (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  title TEXT NOT NULL,
  slug TEXT NOT NULL UNIQUE,
  category TEXT NOT NULL,
  image TEXT NOT NULL DEFAULT '',
  link TEXT NOT NULL DEFAULT '',
  description TEXT NOT NULL DEFAULT '',
  content TEXT NOT NULL DEFAULT '',
  is_hot INTEGER NOT NULL DEFAULT 0,
  is_active INTEGER NOT NULL DEFAULT 1,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS banners (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  title TEXT NOT NULL DEFAULT '',
  image TEXT NOT NULL DEFAULT '',
  link TEXT NOT NULL DEFAULT '',
  sort_order INTEGER NOT NULL DEFAULT 0,
  is_active INTEGER NOT NULL DEFAULT 1,
  created_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS cards (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  card_key TEXT NOT NULL UNIQUE,
  card_name TEXT NOT NULL,
  rate INTEGER NOT NULL DEFAULT 100,
  status INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS transactions (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  type TEXT NOT NULL CHECK (type IN ('card', 'bank')),
  status INTEGER NOT NULL DEFAULT 0,
  amount_requested INTEGER NOT NULL,
  amount_actual INTEGER NOT NULL DEFAULT 0,
  game_amount INTEGER NOT NULL DEFAULT 0,
  bonus_amount INTEGER NOT NULL DEFAULT 0,
  game_currency TEXT NOT NULL DEFAULT 'xu',
  credit_column TEXT NOT NULL DEFAULT 'nExtPoint1',
  trans_id TEXT UNIQUE,
  transfer_content TEXT UNIQUE,
  bank_key TEXT NOT NULL DEFAULT '',
  expire_at INTEGER NOT NULL DEFAULT 0,
  card_key TEXT NOT NULL DEFAULT '',
  card_serial TEXT NOT NULL DEFAULT '',
  card_pin TEXT NOT NULL DEFAULT '',
  reference_code TEXT,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS transactions_user ON transactions(user_id, id);
CREATE TABLE IF NOT EXISTS payment_events (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  reference_code TEXT NOT NULL UNIQUE,
  content TEXT NOT NULL,
  amount INTEGER NOT NULL,
  account_number TEXT NOT NULL,
  transaction_id INTEGER,
  outcome TEXT NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS files (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  stored_path TEXT NOT NULL,
  size INTEGER NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS logs (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  actor TEXT NOT NULL,
  action TEXT NOT NULL,
  detail TEXT NOT NULL DEFAULT '',
  address TEXT NOT NULL DEFAULT '',
  created_at INTEGER NOT NULL
);
)SQL";

// Paid orders whose credit has not yet reached the game database.
constexpr const char* kVersion2 = R"SQL(
CREATE TABLE game_credit_outbox (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  transaction_id INTEGER NOT NULL UNIQUE REFERENCES transactions(id) ON DELETE CASCADE,
  account TEXT NOT NULL,
  currency_column TEXT NOT NULL,
  amount INTEGER NOT NULL,
  attempts INTEGER NOT NULL DEFAULT 0,
  next_attempt_at INTEGER NOT NULL,
  last_error TEXT NOT NULL DEFAULT '',
  created_at INTEGER NOT NULL
);
)SQL";

// The same tables on PostgreSQL: 64-bit integers throughout, identity
// columns for ids, and names compared without regard to case (citext) as
// SQLite's NOCASE columns are.
constexpr const char* kPostgresVersion1 = R"SQL(
CREATE EXTENSION IF NOT EXISTS citext;
CREATE TABLE IF NOT EXISTS users (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  account CITEXT NOT NULL UNIQUE,
  password_hash TEXT NOT NULL,
  password2_hash TEXT NOT NULL DEFAULT '',
  email TEXT NOT NULL DEFAULT '',
  phone TEXT NOT NULL DEFAULT '',
  n_ext_point BIGINT NOT NULL DEFAULT 1,
  n_ext_point1 BIGINT NOT NULL DEFAULT 0,
  n_ext_point2 BIGINT NOT NULL DEFAULT 0,
  tien_that BIGINT NOT NULL DEFAULT 0,
  created_at BIGINT NOT NULL
);
CREATE TABLE IF NOT EXISTS admins (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  username CITEXT NOT NULL UNIQUE,
  password_hash TEXT NOT NULL,
  created_at BIGINT NOT NULL,
  last_login_at BIGINT
);
CREATE TABLE IF NOT EXISTS sessions (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  kind TEXT NOT NULL CHECK (kind IN ('player', 'admin')),
  subject_id BIGINT NOT NULL,
  access_hash TEXT NOT NULL UNIQUE,
  access_expires BIGINT NOT NULL,
  refresh_hash TEXT NOT NULL UNIQUE,
  refresh_expires BIGINT NOT NULL,
  revoked BIGINT NOT NULL DEFAULT 0,
  created_at BIGINT NOT NULL
);
-- Refresh tokens already exchanged: one coming back means a copy was taken.
CREATE TABLE IF NOT EXISTS used_refresh_tokens (
  refresh_hash TEXT PRIMARY KEY,
  session_id BIGINT NOT NULL,
  used_at BIGINT NOT NULL
);
CREATE TABLE IF NOT EXISTS settings (
  scope TEXT NOT NULL,
  key TEXT NOT NULL,
  value TEXT NOT NULL,
  PRIMARY KEY (scope, key)
);
CREATE TABLE IF NOT EXISTS news_posts (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  title TEXT NOT NULL,
  slug TEXT NOT NULL UNIQUE,
  category TEXT NOT NULL,
  image TEXT NOT NULL DEFAULT '',
  link TEXT NOT NULL DEFAULT '',
  description TEXT NOT NULL DEFAULT '',
  content TEXT NOT NULL DEFAULT '',
  is_hot BIGINT NOT NULL DEFAULT 0,
  is_active BIGINT NOT NULL DEFAULT 1,
  created_at BIGINT NOT NULL,
  updated_at BIGINT NOT NULL
);
CREATE TABLE IF NOT EXISTS banners (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  title TEXT NOT NULL DEFAULT '',
  image TEXT NOT NULL DEFAULT '',
  link TEXT NOT NULL DEFAULT '',
  sort_order BIGINT NOT NULL DEFAULT 0,
  is_active BIGINT NOT NULL DEFAULT 1,
  created_at BIGINT NOT NULL
);
CREATE TABLE IF NOT EXISTS cards (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  card_key TEXT NOT NULL UNIQUE,
  card_name TEXT NOT NULL,
  rate BIGINT NOT NULL DEFAULT 100,
  status BIGINT NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS transactions (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  type TEXT NOT NULL CHECK (type IN ('card', 'bank')),
  status BIGINT NOT NULL DEFAULT 0,
  amount_requested BIGINT NOT NULL,
  amount_actual BIGINT NOT NULL DEFAULT 0,
  game_amount BIGINT NOT NULL DEFAULT 0,
  bonus_amount BIGINT NOT NULL DEFAULT 0,
  game_currency TEXT NOT NULL DEFAULT 'xu',
  credit_column TEXT NOT NULL DEFAULT 'nExtPoint1',
  trans_id TEXT UNIQUE,
  transfer_content TEXT UNIQUE,
  bank_key TEXT NOT NULL DEFAULT '',
  expire_at BIGINT NOT NULL DEFAULT 0,
  card_key TEXT NOT NULL DEFAULT '',
  card_serial TEXT NOT NULL DEFAULT '',
  card_pin TEXT NOT NULL DEFAULT '',
  reference_code TEXT,
  created_at BIGINT NOT NULL,
  updated_at BIGINT NOT NULL
);
CREATE INDEX IF NOT EXISTS transactions_user ON transactions(user_id, id);
CREATE TABLE IF NOT EXISTS payment_events (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  reference_code TEXT NOT NULL UNIQUE,
  content TEXT NOT NULL,
  amount BIGINT NOT NULL,
  account_number TEXT NOT NULL,
  transaction_id BIGINT,
  outcome TEXT NOT NULL,
  created_at BIGINT NOT NULL
);
CREATE TABLE IF NOT EXISTS files (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  name TEXT NOT NULL,
  stored_path TEXT NOT NULL,
  size BIGINT NOT NULL,
  created_at BIGINT NOT NULL
);
CREATE TABLE IF NOT EXISTS logs (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  actor TEXT NOT NULL,
  action TEXT NOT NULL,
  detail TEXT NOT NULL DEFAULT '',
  address TEXT NOT NULL DEFAULT '',
  created_at BIGINT NOT NULL
);
)SQL";

// The PostgreSQL twin of kVersion2: a column must have the same name in both, since the stores
// write their statements once. BIGINT matters for `amount`, because PostgreSQL's INTEGER ends at
// 2,147,483,647 and larger sums of VND would be refused. UNIQUE on transaction_id allows one
// waiting credit per order, so a second insert for the same order fails instead of queueing the
// credit twice. The cascade removes the row with its order, and orders in turn go with their user.
// Unlike version 1 there is no IF NOT EXISTS, so running this text on a database that already has
// the table is an error.
constexpr const char* kPostgresVersion2 = R"SQL(
CREATE TABLE game_credit_outbox (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  transaction_id BIGINT NOT NULL UNIQUE REFERENCES transactions(id) ON DELETE CASCADE,
  account TEXT NOT NULL,
  currency_column TEXT NOT NULL,
  amount BIGINT NOT NULL,
  attempts BIGINT NOT NULL DEFAULT 0,
  next_attempt_at BIGINT NOT NULL,
  last_error TEXT NOT NULL DEFAULT '',
  created_at BIGINT NOT NULL
);
)SQL";

// Sign-in and registration attempts still inside their throttle's window,
// shared by every instance serving one database: one row per key and second
// of expiry, `n` attempts in it.
constexpr const char* kVersion3 = R"SQL(
CREATE TABLE sign_in_attempts (
  scope TEXT NOT NULL,
  key TEXT NOT NULL,
  expires_at BIGINT NOT NULL,
  n BIGINT NOT NULL,
  PRIMARY KEY (scope, key, expires_at)
);
CREATE INDEX sign_in_attempts_expiry ON sign_in_attempts(expires_at);
)SQL";

// The pair a refresh token was exchanged for, sealed, kept for the moment
// in which the replaced token is still answered with it: the instance that
// answers may not be the one that made the exchange.
constexpr const char* kVersion4 = R"SQL(
ALTER TABLE used_refresh_tokens ADD COLUMN successor TEXT;
)SQL";

// Order matters: version 2 refers to `transactions` and version 4 alters `used_refresh_tokens`,
// both created by version 1, and the last entry must carry the highest number because
// portalSchemaVersion reads it from there. The array size has to grow with each new entry: too
// small does not compile, while too large compiles and leaves a default entry at the end, whose
// version would then be reported. An entry with three values has no separate PostgreSQL text, so
// its SQL must suit both engines. The `successor` column of version 4 is nullable, which lets it
// be added to a table that already holds rows.
constexpr std::array<Migration, 4> kMigrations{{
    {1, "portal tables", kVersion1, kPostgresVersion1},
    {2, "game credit outbox", kVersion2, kPostgresVersion2},
    {3, "sign-in attempts", kVersion3},
    {4, "refresh token successors", kVersion4},
}};
}  // namespace

// Returns a view, not a copy. The array is a constant with static storage, so the span stays valid
// for the whole run of the program, and the entries come in ascending version order, the order in
// which they have to be applied.
std::span<const Migration> portalMigrations() { return kMigrations; }

// Taken from the list, not kept as a number of its own, so the two cannot drift apart. It gives 4
// now; appending an entry with version 5 makes it 5 with no change here.
int64_t portalSchemaVersion() { return kMigrations.back().version; }

// The third argument names a table that version 1 creates under both engines. A file made before
// versions were stamped already holds `users` while its stored version is still 0, whereas a new
// file has version 0 and no such table, so the number alone does not tell the two apart. If that
// table were ever renamed, this name would need thought as well. The report or error from
// migrate() goes back to the caller unchanged, and statements that rely on the newest tables have
// to wait until this has succeeded.
core::Result<MigrationReport> upgradeSchema(Database& db) { return migrate(db, portalMigrations(), "users"); }

}  // namespace db
