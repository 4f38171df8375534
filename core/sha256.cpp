// The parts of SHA-256 that every platform's implementation shares.
#include "core/sha256.h"

namespace core {

std::array<uint8_t, 32> Sha256::of(std::string_view s) {
    Sha256 h;
    h.update(s);
    return h.digest();
}

std::string toHex(const uint8_t* bytes, size_t size) {
    static const char* digits = "0123456789abcdef";
    std::string out(size * 2, '0');
    for (size_t i = 0; i < size; ++i) {
        out[2 * i] = digits[bytes[i] >> 4];
        out[2 * i + 1] = digits[bytes[i] & 15];
    }
    return out;
}

std::string toHexUpper(const uint8_t* bytes, size_t size) {
    std::string s = toHex(bytes, size);
    for (char& c : s)
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

}  // namespace core
