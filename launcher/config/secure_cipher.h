#pragma once
// The stream cipher of update.ini: RC4 as published (key scheduling, then the
// output generator, no output dropped). The same call enciphers and
// deciphers. Not a protection against a determined reader: it only keeps the
// API address from being read or edited by hand. Pure; thread-safe.
#include <string>
#include <string_view>

namespace launcher {

// RC4 of `data` under `key` (1 to 256 bytes; an empty key yields `data`).
std::string rc4(std::string_view key, std::string_view data);
// RC4 under the update.ini key, a build setting (TAVRIN_UPDATE_INI_KEY).
std::string secureCipher(std::string_view data);

}  // namespace launcher
