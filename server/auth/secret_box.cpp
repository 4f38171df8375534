#include "server/auth/secret_box.h"

#include <sodium.h>

#include <fstream>
#include <iterator>

#include "core/sha256.h"
#include "server/auth/password.h"

namespace auth {

namespace fs = std::filesystem;

core::Result<SecretBox> SecretBox::open(const fs::path& keyFile) {
    initCrypto();
    SecretBox box;
    std::ifstream in(keyFile, std::ios::binary);
    if (in) {
        box.key_.assign(std::istreambuf_iterator<char>(in), {});
        if (box.key_.size() != crypto_secretbox_KEYBYTES) return core::Error("bad key file " + keyFile.string());
        return box;
    }
    box.key_.resize(crypto_secretbox_KEYBYTES);
    randombytes_buf(box.key_.data(), box.key_.size());
    {
        std::ofstream out(keyFile, std::ios::binary | std::ios::trunc);
        out.write(box.key_.data(), static_cast<std::streamsize>(box.key_.size()));
        if (!out) return core::Error("write key file " + keyFile.string());
    }
    std::error_code ec;
    fs::permissions(keyFile, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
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
