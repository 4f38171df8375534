#pragma once
// SHA-256, incremental. The implementation file is per platform
// (OpenSSL on Linux, BCrypt on Windows); nothing else names the library.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace core {

class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void update(const void* data, size_t size);
    void update(std::string_view s) { update(s.data(), s.size()); }
    std::array<uint8_t, 32> digest();  // ends the hash

    static std::array<uint8_t, 32> of(std::string_view s);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Lower-case hexadecimal of `bytes`.
std::string toHex(const uint8_t* bytes, size_t size);
std::string toHexUpper(const uint8_t* bytes, size_t size);

}  // namespace core
