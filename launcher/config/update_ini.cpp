#include "launcher/config/update_ini.h"

#include "core/base64.h"
#include "core/text.h"
#include "launcher/config/api_base.h"
#include "launcher/config/config_file_search.h"
#include "launcher/config/local_files.h"
#include "launcher/config/places.h"
#include "launcher/config/secure_cipher.h"

namespace launcher {

std::filesystem::path updateIniPath() { return findConfigFile("update.ini"); }

std::filesystem::path updateIniWritePath() { return exeDir() / "update.ini"; }

std::string encryptUpdateIniURL(std::string_view url) {
    return core::base64Encode(secureCipher(core::trimSpaceAndSlashes(url)));
}

std::string decryptUpdateIniContent(std::string_view content) {
    std::string text = core::trim(content);
    if (text.empty()) return {};
    std::string lower = core::toLower(text);
    if (core::startsWith(lower, "http://") || core::startsWith(lower, "https://")) return core::trimRight(text, '/');
    auto bytes = core::base64Decode(text);
    if (!bytes) return {};
    return core::trimSpaceAndSlashes(secureCipher(*bytes));
}

ApiBaseFromFile loadAPIBaseFromUpdateIni() {
    ApiBaseFromFile result{{}, updateIniPath()};
    auto content = readWholeFile(result.path);
    if (!content) return result;
    std::string url = decryptUpdateIniContent(*content);
    if (isHTTPURL(url)) result.url = url;
    return result;
}

}  // namespace launcher
