#include "core/path_text.h"

namespace core {

namespace {

std::string fromU8(const std::u8string& s) { return std::string(s.begin(), s.end()); }

}  // namespace

std::filesystem::path pathFromUtf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string pathToUtf8(const std::filesystem::path& path) { return fromU8(path.u8string()); }

std::string genericPathUtf8(const std::filesystem::path& path) { return fromU8(path.generic_u8string()); }

}  // namespace core
