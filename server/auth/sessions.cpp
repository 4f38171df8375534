#include "server/auth/sessions.h"

#include <sstream>

#include "core/sha256.h"
#include "server/auth/password.h"

namespace auth {

using Kind = portal::Principal::Kind;

namespace {
const char* kindName(Kind k) { return k == Kind::Admin ? "admin" : "player"; }
}  // namespace

std::string tokenDigest(const std::string& token) {
    auto d = core::Sha256::of(token);
    return core::toHex(d.data(), d.size());
}

core::Result<TokenPair> SessionStore::open(Kind kind, int64_t subjectId, SessionTtl ttl) {
    // Sessions whose refresh token has lapsed can never be used again.
    if (auto swept = db_.run("DELETE FROM sessions WHERE refresh_expires < ?", {now_() - 86400}); !swept)
        return core::Error("sweep sessions", swept.error());
    if (auto swept = db_.run("DELETE FROM used_refresh_tokens WHERE session_id NOT IN (SELECT id FROM sessions)");
        !swept)
        return core::Error("sweep used refresh tokens", swept.error());
    TokenPair p{randomHex(32), randomHex(32), now_() + ttl.access, now_() + ttl.refresh};
    auto r = db_.run(
        "INSERT INTO sessions(kind, subject_id, access_hash, access_expires, refresh_hash, refresh_expires, "
        "created_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
        {std::string(kindName(kind)), subjectId, tokenDigest(p.access), p.accessExpires, tokenDigest(p.refresh),
         p.refreshExpires, now_()});
    if (!r) return core::Error("open session", r.error());
    return p;
}

std::optional<portal::Principal> SessionStore::resolveAccess(const std::string& accessToken) {
    auto row = db_.one(
        "SELECT s.id AS sid, s.kind AS kind, s.subject_id AS subject, "
        "CASE s.kind WHEN 'admin' THEN (SELECT username FROM admins WHERE id = s.subject_id) "
        "ELSE (SELECT account FROM users WHERE id = s.subject_id) END AS name "
        "FROM sessions s WHERE s.access_hash = ? AND s.revoked = 0 AND s.access_expires > ?",
        {tokenDigest(accessToken), now_()});
    if (!row || !*row || (*row)->isNull("name")) return std::nullopt;
    const auto& r = **row;
    portal::Principal p;
    p.kind = r.text("kind") == "admin" ? Kind::Admin : Kind::Player;
    p.id = r.integer("subject");
    p.name = r.text("name");
    p.sessionId = r.integer("sid");
    return p;
}

core::Result<std::optional<TokenPair>> SessionStore::rotate(const std::string& refreshToken, Kind kind,
                                                            SessionTtl ttl) {
    std::optional<TokenPair> out;
    auto st = db_.transaction([&]() -> core::Status {
        auto row = db_.one(
            "SELECT id FROM sessions WHERE refresh_hash = ? AND kind = ? AND revoked = 0 AND refresh_expires > ?",
            {tokenDigest(refreshToken), std::string(kindName(kind)), now_()});
        if (!row) return row.error();
        if (!*row) {
            auto again = successorOf(tokenDigest(refreshToken), kind);
            if (!again) return again.error();
            if (*again) {
                out = std::move(*again);
                return std::nullopt;
            }
            return endSessionOfUsedToken(refreshToken);
        }
        TokenPair p{randomHex(32), randomHex(32), now_() + ttl.access, now_() + ttl.refresh};
        auto upd = db_.run(
            "UPDATE sessions SET access_hash = ?, access_expires = ?, refresh_hash = ?, refresh_expires = ? "
            "WHERE id = ?",
            {tokenDigest(p.access), p.accessExpires, tokenDigest(p.refresh), p.refreshExpires,
             (*row)->integer("id")});
        if (!upd) return upd.error();
        if (auto e = rememberExchange(tokenDigest(refreshToken), (*row)->integer("id"), p)) return e;
        out = std::move(p);
        return std::nullopt;
    });
    if (st) return core::Error("rotate session", *st);
    return out;
}

namespace {
// The pair as stored, sealed, beside the token it replaced.
std::string pairText(const TokenPair& p) {
    return p.access + " " + p.refresh + " " + std::to_string(p.accessExpires) + " " + std::to_string(p.refreshExpires);
}

std::optional<TokenPair> pairFromText(const std::string& text) {
    TokenPair p;
    std::istringstream in(text);
    if (!(in >> p.access >> p.refresh >> p.accessExpires >> p.refreshExpires)) return std::nullopt;
    return p;
}
}  // namespace

core::Result<std::optional<TokenPair>> SessionStore::successorOf(const std::string& digest, Kind kind) {
    auto used = db_.one("SELECT session_id, used_at, successor FROM used_refresh_tokens WHERE refresh_hash = ?",
                        {digest});
    if (!used) return used.error();
    if (!*used || (*used)->isNull("successor") || now_() - (*used)->integer("used_at") > kRefreshReuseGrace)
        return std::optional<TokenPair>();
    auto plain = sealer_.unseal((*used)->text("successor"));
    auto next = plain ? pairFromText(*plain) : std::nullopt;
    if (!next) return core::Error("the pair stored for a replaced refresh token cannot be read (another secret key?)");
    // Only while that pair is still the session's own: not after a logout,
    // nor once the session has moved on without this record.
    auto row = db_.one(
        "SELECT id FROM sessions WHERE id = ? AND refresh_hash = ? AND kind = ? AND revoked = 0 AND refresh_expires > ?",
        {(*used)->integer("session_id"), tokenDigest(next->refresh), std::string(kindName(kind)), now_()});
    if (!row) return row.error();
    if (!*row) return std::optional<TokenPair>();
    return std::optional<TokenPair>(*next);
}

core::Status SessionStore::rememberExchange(const std::string& digest, int64_t sessionId, const TokenPair& pair) {
    const int64_t now = now_();
    const std::string sealed = sealer_.seal(pairText(pair));
    auto used = db_.run(
        "INSERT INTO used_refresh_tokens(refresh_hash, session_id, used_at, successor) VALUES (?, ?, ?, ?) "
        "ON CONFLICT DO NOTHING",
        {digest, sessionId, now, sealed});
    if (!used) return used.error();
    // A token replaced a moment ago is answered with the newest pair; older
    // ones no longer need theirs.
    auto recent = db_.run("UPDATE used_refresh_tokens SET successor = ? WHERE session_id = ? AND used_at >= ?",
                          {sealed, sessionId, now - kRefreshReuseGrace});
    if (!recent) return recent.error();
    auto old = db_.run(
        "UPDATE used_refresh_tokens SET successor = NULL WHERE session_id = ? AND used_at < ? AND successor IS NOT NULL",
        {sessionId, now - kRefreshReuseGrace});
    if (!old) return old.error();
    return std::nullopt;
}

core::Status SessionStore::endSessionOfUsedToken(const std::string& refreshToken) {
    auto used = db_.one("SELECT session_id FROM used_refresh_tokens WHERE refresh_hash = ?", {tokenDigest(refreshToken)});
    if (!used) return used.error();
    if (!*used) return std::nullopt;
    return revoke((*used)->integer("session_id"));
}

core::Status SessionStore::revoke(int64_t sessionId) {
    auto r = db_.run("UPDATE sessions SET revoked = 1 WHERE id = ?", {sessionId});
    if (!r) return r.error();
    return std::nullopt;
}

core::Status SessionStore::revokeOthers(Kind kind, int64_t subjectId, int64_t keepSessionId) {
    auto r = db_.run("UPDATE sessions SET revoked = 1 WHERE kind = ? AND subject_id = ? AND id <> ?",
                     {std::string(kindName(kind)), subjectId, keepSessionId});
    if (!r) return r.error();
    return std::nullopt;
}

}  // namespace auth
