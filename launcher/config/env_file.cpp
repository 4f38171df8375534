#include "launcher/config/env_file.h"

#include <fstream>

#include "core/text.h"
#include "launcher/config/api_base.h"
#include "launcher/config/config_file_search.h"

namespace launcher {

namespace {

// The loopback host an API base built from a port points at.
constexpr const char* kDefaultApiHost = "127.0.0.1";

bool isNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9'); }

bool isValidName(std::string_view name) {
    if (name.empty() || !isNameStart(name[0])) return false;
    for (char c : name)
        if (!isNameChar(c)) return false;
    return true;
}

void parseEnvLine(std::string_view raw, std::map<std::string, std::string>& out) {
    std::string_view line = raw;
    if (core::startsWith(line, "\xEF\xBB\xBF")) line.remove_prefix(3);
    std::string text = core::trim(line);
    if (text.empty() || text[0] == '#') return;
    if (core::startsWith(text, "export ")) text = core::trim(std::string_view(text).substr(7));
    size_t eq = text.find('=');
    if (eq == std::string::npos) return;
    std::string name = core::trim(std::string_view(text).substr(0, eq));
    if (!isValidName(name)) return;
    out[name] = cleanEnvValue(std::string_view(text).substr(eq + 1));
}

std::string valueOf(const std::map<std::string, std::string>& env, const char* name) {
    auto it = env.find(name);
    return it == env.end() ? std::string() : it->second;
}

bool isValidPort(const std::string& port) {
    if (port.empty() || port.size() > 5) return false;
    for (char c : port)
        if (c < '0' || c > '9') return false;
    int value = std::stoi(port);
    return value >= 1 && value <= 65535;
}

std::string trimSlashes(std::string s) {
    size_t b = s.find_first_not_of('/');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of('/') - b + 1);
}

}  // namespace

std::filesystem::path envPath() { return findConfigFile(".env"); }

std::map<std::string, std::string> readEnvFile(const std::filesystem::path& path) {
    std::map<std::string, std::string> out;
    std::ifstream in(path, std::ios::binary);
    if (!in) return out;
    // Lines are cut by hand so that an endless line never fills memory.
    std::string line;
    char buf[8192];
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        std::string_view chunk(buf, static_cast<size_t>(in.gcount()));
        for (;;) {
            size_t nl = chunk.find('\n');
            std::string_view piece = chunk.substr(0, nl);
            if (line.size() + piece.size() > kEnvMaxLine) return out;
            line.append(piece);
            if (nl == std::string_view::npos) break;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            parseEnvLine(line, out);
            line.clear();
            chunk.remove_prefix(nl + 1);
        }
    }
    if (!line.empty()) {
        if (line.back() == '\r') line.pop_back();
        parseEnvLine(line, out);
    }
    return out;
}

std::string cleanEnvValue(std::string_view text) {
    std::string v = core::trim(text);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
    v = core::replaceAll(std::move(v), "\\n", "\n");
    v = core::replaceAll(std::move(v), "\\r", "\r");
    v = core::replaceAll(std::move(v), "\\t", "\t");
    v = core::replaceAll(std::move(v), "\\\"", "\"");
    v = core::replaceAll(std::move(v), "\\\\", "\\");
    return v;
}

std::string apiBaseFromEnv(const std::map<std::string, std::string>& env) {
    for (const char* name : {"API_BASE_URL", "QV_API_BASE_URL", "QV_SERVER_API_BASE_URL"}) {
        std::string url = core::trimSpaceAndSlashes(valueOf(env, name));
        if (isHTTPURL(url)) return url;
    }
    std::string port = core::trim(valueOf(env, "PORT"));
    if (port.empty()) port = core::trim(valueOf(env, "SERVER_PORT"));
    if (!isValidPort(port)) return {};
    std::string host = core::trim(valueOf(env, "API_HOST"));
    if (host.empty()) host = kDefaultApiHost;
    host = trimSlashes(host);
    std::string scheme = core::toLower(core::trim(valueOf(env, "API_SCHEME"))) == "https" ? "https" : "http";
    std::string candidate = scheme + "://" + host + ":" + port + "/api";
    return isHTTPURL(candidate) ? candidate : std::string();
}

ApiBaseFromFile loadAPIBaseFromEnv() {
    ApiBaseFromFile result{{}, envPath()};
    result.url = apiBaseFromEnv(readEnvFile(result.path));
    return result;
}

}  // namespace launcher
