#pragma once
// Test-only Ed25519 keys for signed-update tests. kTestUpdateKeySeed is the
// key the test variant of the launcher is built with (its public key is
// TAVRIN_TEST_UPDATE_PUBLIC_KEY in launcher/update_key/CMakeLists.txt); the
// other seed plays an attacker's key. Never used outside tests.
#include <sodium.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "core/base64.h"
#include "manifest/update_signature.h"

namespace game::testing {

inline constexpr std::string_view kTestUpdateKeySeed = "tavrin-test-update-key-seed-0001";
inline constexpr std::string_view kOtherUpdateKeySeed = "tavrin-test-update-key-seed-9999";

class TestUpdateKey {
public:
    explicit TestUpdateKey(std::string_view seed = kTestUpdateKeySeed) {
        if (sodium_init() < 0) std::abort();
        crypto_sign_seed_keypair(pk_, sk_, reinterpret_cast<const unsigned char*>(seed.data()));
    }
    std::string publicKeyBase64() const { return core::base64Encode(std::string(reinterpret_cast<const char*>(pk_), 32)); }
    // The 64-byte secret key in the form `tavrin-portal keygen` writes.
    std::string secretKeyFile() const { return core::base64Encode(std::string(reinterpret_cast<const char*>(sk_), 64)) + "\n"; }

    std::string sign(std::string_view message) const {
        unsigned char sig[crypto_sign_BYTES];
        crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(message.data()), message.size(), sk_);
        return std::string(reinterpret_cast<const char*>(sig), sizeof sig);
    }
    std::string signManifest(std::string_view bytes, int64_t version, int64_t expires,
                             std::string_view blocksSha256 = {}) const {
        return formatUpdateSignature({version, expires, sign(manifestSignedText(version, expires, bytes, blocksSha256)),
                                      std::string(blocksSha256)});
    }
    std::string signLauncher(std::string_view fileName, std::string_view hash, int64_t version, int64_t expires) const {
        return formatUpdateSignature({version, expires, sign(launcherSignedText(version, expires, fileName, hash))});
    }

private:
    unsigned char pk_[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk_[crypto_sign_SECRETKEYBYTES];
};

}  // namespace game::testing
