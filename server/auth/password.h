#pragma once
// Password hashing with argon2id (libsodium's crypto_pwhash_str). The stored
// text carries its own parameters, so hashes made with the small test limits
// still verify after a switch to the interactive ones and vice versa.
#include <string>

#include "core/error.h"

namespace auth {

class PasswordHasher {
public:
    // `fast` selects libsodium's minimum limits: for tests only.
    explicit PasswordHasher(bool fast = false) : fast_(fast) {}

    core::Result<std::string> hash(const std::string& password) const;
    bool verify(const std::string& stored, const std::string& password) const;

private:
    bool fast_;
};

// Initialises libsodium once; safe to call repeatedly from any thread.
void initCrypto();
// `bytes` random bytes as lower-case hex.
std::string randomHex(size_t bytes);
// A random text of `n` characters from `alphabet`, without modulo bias.
std::string randomFrom(const std::string& alphabet, size_t n);
// Constant-time comparison of two equal-length strings (false when lengths differ).
bool constantTimeEquals(const std::string& a, const std::string& b);

}  // namespace auth
