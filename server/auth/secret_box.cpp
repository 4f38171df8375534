#include "server/auth/secret_box.h"

#include <sodium.h>

#include <fstream>
#include <iterator>

#include "core/file_error.h"
#include "core/sha256.h"
#include "platform/atomic_file.h"
#include "server/auth/password.h"

namespace auth {

namespace fs = std::filesystem;

namespace {

core::Result<std::string> readKey(const fs::path& keyFile) {
    std::error_code ec;
    if (!fs::is_regular_file(keyFile, ec)) return core::Error("bad key file " + keyFile.string() + ": not a file");
    std::ifstream in(keyFile, std::ios::binary);
    if (!in) return core::fileErrorFromErrno("read key file", keyFile);
    std::string key{std::istreambuf_iterator<char>(in), {}};
    if (key.size() != crypto_secretbox_KEYBYTES) return core::Error("bad key file " + keyFile.string());
    return key;
}

}  // namespace

core::Result<SecretBox> SecretBox::open(const fs::path& keyFile, IfMissing ifMissing) {
    initCrypto();
    SecretBox box;
    std::error_code ec;
    if (!fs::exists(keyFile, ec)) {
        if (ec) return core::fileError("read key file", keyFile, ec);
        if (ifMissing == IfMissing::Refuse) return core::Error("secret key file " + keyFile.string() + " does not exist");
        // A key once used is never replaced: another instance that created
        // the file first keeps its key, and this one reads it below.
        std::string fresh(crypto_secretbox_KEYBYTES, '\0');
        randombytes_buf(fresh.data(), fresh.size());
        auto created =
            platform::createFileAtomically(keyFile, fresh, fs::perms::owner_read | fs::perms::owner_write);
        if (!created) return core::Error("write key file " + keyFile.string(), created.error());
        if (*created) {
            box.key_ = std::move(fresh);
            return box;
        }
    }
    auto key = readKey(keyFile);
    if (!key) return key.error();
    box.key_ = std::move(*key);
    return box;
}

std::string SecretBox::seal(const std::string& plain) const {
    std::string out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), '\0');
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    randombytes_buf(o, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(o + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.data()),
                          plain.size(), o, reinterpret_cast<const unsigned char*>(key_.data()));
    return core::toHex(o, out.size());
}

std::optional<std::string> SecretBox::unseal(const std::string& sealed) const {
    std::string raw(sealed.size() / 2, '\0');
    size_t len = 0;
    if (sodium_hex2bin(reinterpret_cast<unsigned char*>(raw.data()), raw.size(), sealed.data(), sealed.size(),
                       nullptr, &len, nullptr) != 0)
        return std::nullopt;
    if (len < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) return std::nullopt;
    auto* r = reinterpret_cast<const unsigned char*>(raw.data());
    std::string plain(len - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), r + crypto_secretbox_NONCEBYTES,
                                   len - crypto_secretbox_NONCEBYTES, r,
                                   reinterpret_cast<const unsigned char*>(key_.data())) != 0)
        return std::nullopt;
    return plain;
}

}  // namespace auth
