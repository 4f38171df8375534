// SHA-256 on the Windows system's cryptography (BCrypt).
#include <windows.h>
// windows.h first: bcrypt.h relies on its types.
#include <bcrypt.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "core/sha256.h"

namespace core {

namespace {

// The algorithm provider is opened once and shared: hash objects made from
// it are independent, and BCrypt allows that from any thread.
BCRYPT_ALG_HANDLE sha256Provider() {
    static const BCRYPT_ALG_HANDLE provider = [] {
        BCRYPT_ALG_HANDLE h = nullptr;
        if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&h, BCRYPT_SHA256_ALGORITHM, nullptr, 0))) return BCRYPT_ALG_HANDLE{};
        return h;
    }();
    return provider;
}

[[noreturn]] void fail(const char* what, NTSTATUS status) {
    char code[16];
    snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(status));
    throw std::runtime_error(std::string("sha256: BCrypt ") + what + " failed with status " + code);
}

}  // namespace

struct Sha256::Impl {
    BCRYPT_HASH_HANDLE hash = nullptr;
};

Sha256::Sha256() : impl_(std::make_unique<Impl>()) {
    BCRYPT_ALG_HANDLE provider = sha256Provider();
    if (!provider) throw std::runtime_error("sha256: the system has no SHA-256 provider");
    // A null object buffer lets BCrypt hold the hash state itself.
    NTSTATUS status = BCryptCreateHash(provider, &impl_->hash, nullptr, 0, nullptr, 0, 0);
    if (!BCRYPT_SUCCESS(status)) fail("CreateHash", status);
}

Sha256::~Sha256() {
    if (impl_->hash) BCryptDestroyHash(impl_->hash);
}

void Sha256::update(const void* data, size_t size) {
    // BCryptHashData takes a 32-bit length; larger inputs go in pieces.
    constexpr size_t kPiece = size_t{1} << 30;
    auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        size_t n = size < kPiece ? size : kPiece;
        NTSTATUS status = BCryptHashData(impl_->hash, const_cast<PUCHAR>(bytes), static_cast<ULONG>(n), 0);
        if (!BCRYPT_SUCCESS(status)) fail("HashData", status);
        bytes += n;
        size -= n;
    }
}

std::array<uint8_t, 32> Sha256::digest() {
    std::array<uint8_t, 32> out{};
    NTSTATUS status = BCryptFinishHash(impl_->hash, out.data(), static_cast<ULONG>(out.size()), 0);
    if (!BCRYPT_SUCCESS(status)) fail("FinishHash", status);
    return out;
}

}  // namespace core
