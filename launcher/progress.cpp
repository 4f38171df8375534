#include "launcher/progress.h"

#include <charconv>

namespace launcher {

core::Json toJson(const Progress& p) {
    core::Json j{{"phase", std::string(p.phase.name())}, {"percent", p.percent}};
    if (p.message) j["message"] = *p.message;
    if (p.lock) j["lock"] = *p.lock;
    if (p.downloaded) j["downloaded"] = *p.downloaded;
    if (p.total) j["total"] = *p.total;
    if (p.checked) j["checked"] = *p.checked;
    if (p.done) j["done"] = *p.done;
    if (p.file) j["file"] = *p.file;
    if (p.speed) j["speed"] = *p.speed;
    if (p.secondsLeft) j["secondsLeft"] = *p.secondsLeft;
    return j;
}

namespace {

// Appends `"key":` with the separator that precedes every key but the first.
void key(std::string& out, const char* name) {
    if (out.size() > 1) out += ',';
    out += '"';
    out += name;
    out += "\":";
}

void number(std::string& out, int64_t n) {
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, n);
    out.append(buf, end);
}

// Printable ASCII other than the quote and the backslash goes out as it is;
// anything else (escapes, UTF-8, invalid bytes) through the JSON library, so
// both forms agree on every string.
void text(std::string& out, const std::string& s) {
    for (unsigned char c : s) {
        if (c < 0x20 || c >= 0x7f || c == '"' || c == '\\') {
            out += core::dumpJson(core::Json(s));
            return;
        }
    }
    out += '"';
    out += s;
    out += '"';
}

}  // namespace

std::string toJsonText(const Progress& p) {
    std::string out;
    out.reserve(96 + p.phase.name().size() + (p.message ? p.message->size() : 0) + (p.file ? p.file->size() : 0));
    out += '{';
    // The JSON library writes an object's keys in sorted order.
    if (p.checked) key(out, "checked"), number(out, *p.checked);
    if (p.done) key(out, "done"), number(out, *p.done);
    if (p.downloaded) key(out, "downloaded"), number(out, *p.downloaded);
    if (p.file) key(out, "file"), text(out, *p.file);
    if (p.lock) key(out, "lock"), out += *p.lock ? "true" : "false";
    if (p.message) key(out, "message"), text(out, *p.message);
    key(out, "percent"), number(out, p.percent);
    key(out, "phase"), text(out, std::string(p.phase.name()));
    if (p.secondsLeft) key(out, "secondsLeft"), number(out, *p.secondsLeft);
    if (p.speed) key(out, "speed"), number(out, *p.speed);
    if (p.total) key(out, "total"), number(out, *p.total);
    out += '}';
    return out;
}

}  // namespace launcher
