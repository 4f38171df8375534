#pragma once
// The operator's side of signed updates: an Ed25519 key pair made by
// `tavrin-portal keygen`, and the signature files the launcher checks
// (format in manifest/update_signature.h).
//
// Key files: "update-signing.key" holds the 64-byte libsodium secret key in
// base64 (mode 0600); "update-signing.pub" the 32-byte public key in base64,
// the value of the launcher's TAVRIN_UPDATE_PUBLIC_KEY build setting.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/error.h"

namespace update {

inline constexpr const char* kSecretKeyFileName = "update-signing.key";
inline constexpr const char* kPublicKeyFileName = "update-signing.pub";

class UpdateSigner {
public:
    // `secretKey`: the 64 raw bytes.
    static core::Result<UpdateSigner> fromSecretKey(std::string secretKey);
    static core::Result<UpdateSigner> fromKeyFile(const std::filesystem::path& file);

    std::string publicKeyBase64() const;
    // Signature file texts.
    // `blocksSha256`: the hex SHA-256 of the block index signed with the
    // manifest, or empty for none.
    std::string signManifest(std::string_view manifestBytes, int64_t version, int64_t expires,
                             std::string_view blocksSha256 = {}) const;
    core::Result<std::string> signLauncher(std::string_view fileName, std::string_view sha256Hex, int64_t version,
                                           int64_t expires) const;
    // Reads `manifest` and writes "<manifest>.sig" beside it (whole or not
    // at all), covering "<manifest>.blocks" too when that exists.
    core::Status signManifestFile(const std::filesystem::path& manifest, int64_t version, int64_t expires) const;

private:
    explicit UpdateSigner(std::string secretKey) : secretKey_(std::move(secretKey)) {}
    std::string sign(std::string_view message) const;
    std::string secretKey_;
};

// Writes the two key files into `dir` (created when missing); refuses to
// replace an existing secret key. Answers the public key in base64.
core::Result<std::string> generateUpdateKeyPair(const std::filesystem::path& dir);

}  // namespace update
