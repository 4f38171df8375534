#pragma once
// Seals secrets that the server must be able to read back (the game
// database password) with a key kept in its own owner-only file in the data
// folder, so the database alone does not reveal them.
#include <filesystem>
#include <optional>
#include <string>

#include "core/error.h"

namespace auth {

class SecretBox {
public:
    enum class IfMissing { Create, Refuse };
    // Reads the key file. A missing one is created with a fresh random key
    // (IfMissing::Create) or is an error (IfMissing::Refuse). Instances
    // starting together on one shared folder all end up with the same key:
    // the first to create the file wins and the others read its key.
    static core::Result<SecretBox> open(const std::filesystem::path& keyFile, IfMissing ifMissing);

    SecretBox() = default;
    std::string seal(const std::string& plain) const;  // hex of nonce + ciphertext
    std::optional<std::string> unseal(const std::string& sealed) const;

private:
    std::string key_;
};

}  // namespace auth
