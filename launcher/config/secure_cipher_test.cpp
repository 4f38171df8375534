#include "launcher/config/secure_cipher.h"

#include <gtest/gtest.h>

#include "core/base64.h"
#include "core/sha256.h"

namespace {
std::string hex(const std::string& bytes) {
    return core::toHex(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}
}  // namespace

TEST(SecureCipher, Rc4MatchesPublishedVectors) {
    struct Case { std::string key, plain, cipherHex; };
    for (const Case& c : std::vector<Case>{
             {"Key", "Plaintext", "bbf316e8d940af0ad3"},
             {"Wiki", "pedia", "1021bf0420"},
             {"Secret", "Attack at dawn", "45a01f645fc35b383552544b9bf5"},
             // RFC 6229, 40-bit key 0x0102030405, keystream bytes 0 to 15.
             {std::string("\x01\x02\x03\x04\x05"), std::string(16, '\0'), "b2396305f03dc027ccc3524a0a1118a8"},
         }) {
        EXPECT_EQ(hex(launcher::rc4(c.key, c.plain)), c.cipherHex) << c.key;
        EXPECT_EQ(launcher::rc4(c.key, launcher::rc4(c.key, c.plain)), c.plain) << c.key;
    }
}

TEST(SecureCipher, UpdateIniKeyIsSymmetricAndMatchesTheDefaultKey) {
    const std::string url = "https://portal.example.com/api";
    EXPECT_NE(launcher::secureCipher(url), url);
    EXPECT_EQ(launcher::secureCipher(launcher::secureCipher(url)), url);
    EXPECT_EQ(launcher::secureCipher(url), launcher::rc4(TAVRIN_UPDATE_INI_KEY, url));
    if (std::string(TAVRIN_UPDATE_INI_KEY) != "Qv_Mirth_Ledger_p82rvnxo") GTEST_SKIP() << "built with another key";
    EXPECT_EQ(core::base64Encode(launcher::secureCipher(url)), "UD7+stIOI4gbUpSI8E4vW8k5dHeNdPTND3IFRQN4");
}
