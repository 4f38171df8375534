#pragma once
// Sign-in sessions: each holds one access token and one refresh token, both
// opaque random texts of which only the SHA-256 is stored. Logout revokes the
// session; a refresh replaces both tokens (the old refresh token stops
// working at once). A refresh token presented again after its exchange was
// copied by someone: the whole session ends, its newer tokens too, as
// OAuth's refresh-token rotation does. Except within kRefreshReuseGrace of
// its exchange: two pages of one browser that both renew with the token they
// share (the second before it saw the first's answer) both get the pair that
// replaced it. Thread-safe.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/error.h"
#include "server/auth/secret_box.h"
#include "server/db/database.h"
#include "server/http/router.h"

namespace auth {

struct TokenPair {
    std::string access;
    std::string refresh;
    int64_t accessExpires = 0;  // Unix seconds
    int64_t refreshExpires = 0;
};

// Seconds a replaced refresh token is still answered with its successor.
inline constexpr int64_t kRefreshReuseGrace = 10;

struct SessionTtl {
    int64_t access = 0;   // seconds
    int64_t refresh = 0;  // seconds
};

class SessionStore {
public:
    // `sealer` keeps the pair a replaced token is still answered with: it is
    // stored with the used token, readable by every instance with the key
    // and by nobody who has only the database.
    SessionStore(db::Database& db, std::function<int64_t()> clock, const SecretBox& sealer)
        : db_(db), now_(std::move(clock)), sealer_(sealer) {}

    core::Result<TokenPair> open(portal::Principal::Kind kind, int64_t subjectId, SessionTtl ttl);
    // The owner of a live access token; nullopt otherwise.
    std::optional<portal::Principal> resolveAccess(const std::string& accessToken);
    // Exchanges a live refresh token of `kind` for a new pair; nullopt when
    // the token is unknown, expired, revoked or of another kind. A token
    // exchanged within kRefreshReuseGrace gets the session's current pair;
    // exchanged before that, it ends its session.
    core::Result<std::optional<TokenPair>> rotate(const std::string& refreshToken, portal::Principal::Kind kind,
                                                  SessionTtl ttl);
    core::Status revoke(int64_t sessionId);
    // Ends every session of one subject except `keepSessionId`.
    core::Status revokeOthers(portal::Principal::Kind kind, int64_t subjectId, int64_t keepSessionId);

private:
    core::Status endSessionOfUsedToken(const std::string& refreshToken);
    // The current pair of a live session whose token `digest` was exchanged
    // within the grace; nullopt otherwise.
    core::Result<std::optional<TokenPair>> successorOf(const std::string& digest, portal::Principal::Kind kind);
    core::Status rememberExchange(const std::string& digest, int64_t sessionId, const TokenPair& pair);

    db::Database& db_;
    std::function<int64_t()> now_;
    const SecretBox& sealer_;
};

// Lower-case hex SHA-256 of a token: the only form that is stored.
std::string tokenDigest(const std::string& token);

}  // namespace auth
