#include "server/update/update_signer.h"

#include <sodium.h>

#include <fstream>
#include <sstream>

#include "core/base64.h"
#include "core/file_error.h"
#include "core/text.h"
#include "core/sha256.h"
#include "manifest/block_index.h"
#include "manifest/update_signature.h"
#include "platform/atomic_file.h"

namespace update {

namespace fs = std::filesystem;

namespace {

core::Result<std::string> readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return core::fileErrorFromErrno("open", p);
    std::stringstream text;
    text << in.rdbuf();
    if (in.bad()) return core::fileErrorFromErrno("read", p);
    return text.str();
}

}  // namespace

core::Result<UpdateSigner> UpdateSigner::fromSecretKey(std::string secretKey) {
    if (sodium_init() < 0) return core::Error("libsodium không khởi động được");
    if (secretKey.size() != crypto_sign_SECRETKEYBYTES) return core::Error("khoá ký phải có 64 byte");
    return UpdateSigner(std::move(secretKey));
}

core::Result<UpdateSigner> UpdateSigner::fromKeyFile(const fs::path& file) {
    auto text = readAll(file);
    if (!text) return core::Error("đọc khoá ký", text.error());
    auto raw = core::base64Decode(core::trim(*text));
    if (!raw) return core::Error("khoá ký " + file.string() + " không phải base64");
    auto signer = fromSecretKey(std::move(*raw));
    if (!signer) return core::Error("khoá ký " + file.string(), signer.error());
    return signer;
}

std::string UpdateSigner::publicKeyBase64() const {
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    crypto_sign_ed25519_sk_to_pk(pk, reinterpret_cast<const unsigned char*>(secretKey_.data()));
    return core::base64Encode(std::string(reinterpret_cast<const char*>(pk), sizeof pk));
}

std::string UpdateSigner::sign(std::string_view message) const {
    unsigned char sig[crypto_sign_BYTES];
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                         reinterpret_cast<const unsigned char*>(secretKey_.data()));
    return std::string(reinterpret_cast<const char*>(sig), sizeof sig);
}

std::string UpdateSigner::signManifest(std::string_view manifestBytes, int64_t version, int64_t expires,
                                      std::string_view blocksSha256) const {
    return game::formatUpdateSignature({version, expires,
                                        sign(game::manifestSignedText(version, expires, manifestBytes, blocksSha256)),
                                        core::toUpper(blocksSha256)});
}

core::Result<std::string> UpdateSigner::signLauncher(std::string_view fileName, std::string_view sha256Hex,
                                                     int64_t version, int64_t expires) const {
    if (!game::isSignableFileName(fileName)) return core::Error("tên file không ký được: " + std::string(fileName));
    return game::formatUpdateSignature(
        {version, expires, sign(game::launcherSignedText(version, expires, fileName, sha256Hex))});
}

core::Status UpdateSigner::signManifestFile(const fs::path& manifest, int64_t version, int64_t expires) const {
    auto bytes = readAll(manifest);
    if (!bytes) return bytes.error();
    // The block index beside the manifest, when there is one, is signed with it.
    fs::path index = manifest;
    index += game::kBlockIndexSuffix;
    std::string indexHash;
    std::error_code ec;
    if (fs::exists(index, ec)) {
        auto indexBytes = readAll(index);
        if (!indexBytes) return indexBytes.error();
        auto digest = core::Sha256::of(*indexBytes);
        indexHash = core::toHexUpper(digest.data(), digest.size());
    }
    fs::path sig = manifest;
    sig += ".sig";
    return platform::replaceFileAtomically(sig, signManifest(*bytes, version, expires, indexHash));
}

core::Result<std::string> generateUpdateKeyPair(const fs::path& dir) {
    if (sodium_init() < 0) return core::Error("libsodium không khởi động được");
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return core::Error("tạo thư mục " + dir.string() + ": " + ec.message());
    unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(pk, sk);
    const std::string secret = core::base64Encode(std::string(reinterpret_cast<const char*>(sk), sizeof sk)) + "\n";
    sodium_memzero(sk, sizeof sk);
    const std::string pub = core::base64Encode(std::string(reinterpret_cast<const char*>(pk), sizeof pk));

    // Never written over an existing key (a replaced key would strand every
    // launcher built with the old one), and owner-only before the key is in it.
    const fs::path secretFile = dir / kSecretKeyFileName;
    if (fs::exists(secretFile, ec)) return core::Error(secretFile.string() + " đã có, không ghi đè khoá cũ");
    {
        std::ofstream create(secretFile, std::ios::binary);
        if (!create) return core::fileErrorFromErrno("create", secretFile);
    }
    fs::permissions(secretFile, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
    if (ec) return core::Error("chmod 0600 " + secretFile.string() + ": " + ec.message());
    {
        std::ofstream out(secretFile, std::ios::binary | std::ios::trunc);
        out << secret;
        out.close();
        if (!out) {
            fs::remove(secretFile, ec);
            return core::fileErrorFromErrno("write", secretFile);
        }
    }
    if (auto err = platform::replaceFileAtomically(dir / kPublicKeyFileName, pub + "\n")) return *err;
    return pub;
}

}  // namespace update
