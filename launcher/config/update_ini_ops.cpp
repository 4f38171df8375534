#include "launcher/config/update_ini_ops.h"

#include <system_error>

#include "core/path_text.h"
#include "core/text.h"
#include "launcher/config/api_base.h"
#include "launcher/config/json_text.h"
#include "launcher/config/local_files.h"
#include "launcher/config/require_admin.h"
#include "launcher/config/update_ini.h"

namespace launcher {

namespace {

core::Json refusal() { return {{"ok", false}, {"message", kAdminOnlyMessage}}; }

}  // namespace

core::Json writeUpdateIniAt(const std::filesystem::path& path, const std::string& apiBaseUrl) {
    const std::string url = core::trimSpaceAndSlashes(apiBaseUrl);
    if (!isHTTPURL(url))
        return {{"ok", false}, {"message", std::string("URL API không hợp lệ. Ví dụ: ") + kBuiltinApiBase}};

    const std::string shownPath = jsonText(core::pathToUtf8(path));
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);

    const std::string encrypted = encryptUpdateIniURL(url);
    if (auto err = writeWholeFile(path, encrypted + "\n"))
        return {{"ok", false}, {"message", jsonText(err->text())}, {"path", shownPath}};

    auto readBack = readWholeFile(path);
    if (!readBack)
        return {{"ok", false},
                {"message", "Đã ghi update.ini nhưng không đọc lại được: " + jsonText(readBack.error().text())},
                {"path", shownPath}};

    const std::string decrypted = decryptUpdateIniContent(*readBack);
    if (decrypted == url && isHTTPURL(decrypted))
        return {{"ok", true},        {"path", shownPath}, {"apiBaseUrl", url},
                {"encrypted", encrypted}, {"valid", true},    {"message", "Đã tạo và kiểm tra update.ini"}};
    return {{"ok", false},
            {"message", "Đã ghi update.ini nhưng giải mã kiểm tra không khớp"},
            {"path", shownPath},
            {"encrypted", encrypted},
            {"apiBaseUrl", jsonText(decrypted)},
            {"valid", false}};
}

core::Json inspectUpdateIniAt(const std::filesystem::path& path) {
    const std::string shownPath = jsonText(core::pathToUtf8(path));
    auto content = readWholeFile(path);
    if (!content) return {{"ok", false}, {"path", shownPath}, {"message", "Chưa có update.ini"}};
    const std::string apiBaseUrl = decryptUpdateIniContent(*content);
    const bool valid = isHTTPURL(apiBaseUrl);
    return {{"ok", valid},
            {"path", shownPath},
            {"encrypted", jsonText(core::trim(*content))},
            {"apiBaseUrl", jsonText(apiBaseUrl)},
            {"valid", valid},
            {"message", valid ? "Đã giải mã update.ini" : "Nội dung update.ini không phải URL API hợp lệ"}};
}

core::Json writeUpdateIni(App&, const std::string& apiBaseUrl) {
    return writeUpdateIniAt(updateIniWritePath(), apiBaseUrl);
}

core::Json inspectUpdateIni(App&) { return inspectUpdateIniAt(updateIniPath()); }

core::Json CreateUpdateIni(App& app, const std::string& apiBaseUrl, const std::string& token) {
    if (requireAdmin(app, token)) return refusal();
    return writeUpdateIni(app, apiBaseUrl);
}

core::Json InspectUpdateIni(App& app, const std::string& token) {
    if (requireAdmin(app, token)) return refusal();
    return inspectUpdateIni(app);
}

}  // namespace launcher
