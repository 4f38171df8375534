#include "launcher/config/secure_cipher.h"

#include <array>
#include <cstdint>
#include <utility>

#ifndef TAVRIN_UPDATE_INI_KEY
#error "TAVRIN_UPDATE_INI_KEY must be defined by the build"
#endif

namespace launcher {

std::string rc4(std::string_view key, std::string_view data) {
    if (key.empty()) return std::string(data);
    std::array<uint8_t, 256> s{};
    for (int i = 0; i < 256; ++i) s[i] = static_cast<uint8_t>(i);
    uint8_t j = 0;
    for (size_t i = 0; i < 256; ++i) {
        j = static_cast<uint8_t>(j + s[i] + static_cast<uint8_t>(key[i % key.size()]));
        std::swap(s[i], s[j]);
    }
    std::string out(data);
    uint8_t a = 0, b = 0;
    for (char& c : out) {
        a = static_cast<uint8_t>(a + 1);
        b = static_cast<uint8_t>(b + s[a]);
        std::swap(s[a], s[b]);
        c = static_cast<char>(static_cast<uint8_t>(c) ^ s[static_cast<uint8_t>(s[a] + s[b])]);
    }
    return out;
}

std::string secureCipher(std::string_view data) { return rc4(TAVRIN_UPDATE_INI_KEY, data); }

}  // namespace launcher
