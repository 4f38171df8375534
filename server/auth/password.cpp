#include "server/auth/password.h"

#include <sodium.h>

#include <mutex>
#include <stdexcept>

#include "core/sha256.h"

namespace auth {

void initCrypto() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (sodium_init() < 0) throw std::runtime_error("libsodium initialisation failed");
    });
}

core::Result<std::string> PasswordHasher::hash(const std::string& password) const {
    initCrypto();
    char out[crypto_pwhash_STRBYTES];
    unsigned long long ops = fast_ ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    size_t mem = fast_ ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), ops, mem, crypto_pwhash_ALG_ARGON2ID13) != 0)
        return core::Error("password hashing ran out of memory");
    return std::string(out);
}

bool PasswordHasher::verify(const std::string& stored, const std::string& password) const {
    initCrypto();
    if (stored.empty() || stored.size() >= crypto_pwhash_STRBYTES) return false;
    return crypto_pwhash_str_verify(stored.c_str(), password.data(), password.size()) == 0;
}

std::string randomHex(size_t bytes) {
    initCrypto();
    std::string raw(bytes, '\0');
    randombytes_buf(raw.data(), raw.size());
    return core::toHex(reinterpret_cast<const uint8_t*>(raw.data()), raw.size());
}

std::string randomFrom(const std::string& alphabet, size_t n) {
    initCrypto();
    std::string out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i)
        out.push_back(alphabet[randombytes_uniform(static_cast<uint32_t>(alphabet.size()))]);
    return out;
}

bool constantTimeEquals(const std::string& a, const std::string& b) {
    initCrypto();
    if (a.size() != b.size()) return false;
    return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace auth
