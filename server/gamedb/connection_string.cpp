#include "server/gamedb/connection_string.h"

#include "core/text.h"
#include "core/url.h"

namespace gamedb {

namespace {

// FreeTDS's `Encryption` levels for the console's encrypt words (which
// follow the sqlserver:// URL's: disable, false, true, strict).
core::Result<std::string> encryptionLevel(const std::string& word) {
    std::string w = core::toLower(core::trim(word));
    if (w.empty() || w == "disable" || w == "false" || w == "no" || w == "off" || w == "optional") return std::string("off");
    if (w == "request") return std::string("request");
    if (w == "true" || w == "yes" || w == "require" || w == "mandatory" || w == "on") return std::string("require");
    if (w == "strict") return std::string("strict");
    return core::Error("Encrypt không hợp lệ: \"" + word + "\" (dùng disable, true hoặc strict)");
}

bool truthy(const std::string& v) {
    std::string w = core::toLower(core::trim(v));
    return w == "true" || w == "1" || w == "yes" || w == "on";
}

// Reads the URL form into fields, then builds as for typed fields.
core::Result<ConnectionFields> fromUrl(const ConnectionFields& base, const std::string& text) {
    auto u = core::parseUrl(text);
    if (!u || u->host.empty()) return core::Error("DSN MSSQL không hợp lệ");
    ConnectionFields f = base;
    f.dsn.clear();
    f.host = u->host;
    f.port = u->port;
    f.instance.clear();
    f.user.clear();
    f.password.clear();
    if (!u->userinfo.empty()) {
        auto colon = u->userinfo.find(':');
        auto user = core::percentDecode(u->userinfo.substr(0, colon));
        auto pass = colon == std::string::npos ? std::optional<std::string>("")
                                               : core::percentDecode(u->userinfo.substr(colon + 1));
        if (!user || !pass) return core::Error("DSN MSSQL không hợp lệ");
        f.user = *user;
        f.password = *pass;
    }
    std::string path = u->path;
    while (!path.empty() && path.front() == '/') path.erase(path.begin());
    if (!path.empty()) {
        auto inst = core::percentDecode(path);
        if (!inst) return core::Error("DSN MSSQL không hợp lệ");
        f.instance = *inst;
    }
    for (const auto& [k, v] : core::parseQuery(u->query)) {
        std::string key = core::toLower(k);
        if (key == "database") f.database = v;
        else if (key == "encrypt") f.encrypt = v;
        else if (key == "trustservercertificate") f.trustServerCertificate = truthy(v);
        else if (key == "user id") f.user = v;
        else if (key == "password") f.password = v;
    }
    return f;
}

}  // namespace

std::string odbcValue(const std::string& v) {
    bool brace = v.find_first_of(";{}=") != std::string::npos ||
                 (!v.empty() && (v.front() == ' ' || v.back() == ' '));
    if (!brace) return v;
    std::string out = "{";
    for (char ch : v) {
        out.push_back(ch);
        if (ch == '}') out.push_back('}');
    }
    return out + "}";
}

core::Result<std::string> connectionString(const ConnectionFields& in) {
    if (core::toLower(core::trim(in.authMode)) == "windows")
        return core::Error(
            "Windows Authentication không dùng được khi server chạy trên Linux (không có tài khoản Windows để "
            "đăng nhập MSSQL): hãy chọn SQL Server Authentication và nhập user/password");
    std::string dsn = core::trim(in.dsn);
    ConnectionFields f = in;
    if (!dsn.empty()) {
        if (core::toLower(dsn).rfind("sqlserver://", 0) != 0) return dsn;
        auto parsed = fromUrl(in, dsn);
        if (!parsed) return parsed.error();
        f = *parsed;
    }
    std::string host = core::trim(f.host), port = core::trim(f.port), instance = core::trim(f.instance);
    if (host.empty()) return core::Error("Thiếu Host MSSQL");
    if (!port.empty()) {
        for (char ch : port)
            if (ch < '0' || ch > '9') return core::Error("Port MSSQL không hợp lệ: \"" + port + "\"");
        if (port.size() > 5 || std::stoi(port) < 1 || std::stoi(port) > 65535)
            return core::Error("Port MSSQL không hợp lệ: \"" + port + "\"");
    }
    // "host\instance" typed into Host counts as the instance form too.
    if (!instance.empty() && host.find('\\') == std::string::npos) host += "\\" + instance;
    auto level = encryptionLevel(f.encrypt);
    if (!level) return level.error();

    std::string out = "Driver=" + odbcValue(f.driver) + ";Server=" + odbcValue(host);
    if (!port.empty()) out += ";Port=" + port;
    if (!core::trim(f.database).empty()) out += ";Database=" + odbcValue(core::trim(f.database));
    out += ";UID=" + odbcValue(f.user) + ";PWD=" + odbcValue(f.password);
    out += ";Encryption=" + *level;
    out += std::string(";TrustServerCertificate=") + (f.trustServerCertificate ? "yes" : "no");
    out += ";ClientCharset=UTF-8";
    return out;
}

}  // namespace gamedb
