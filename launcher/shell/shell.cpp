/*
 * Holds the case-insensitive header lookup and replacement, and the default path for events that
 * arrive as text.
 */
#include "launcher/shell/shell.h"

#include "core/text.h"

namespace shell {

namespace {
std::string find(const Headers& headers, std::string_view name) {
    // The first match wins when a name repeats; an absent header and an empty one look the same to
    // the caller.
    for (const auto& [k, v] : headers)
        if (core::iequals(k, name)) return v;
    return {};
}
}  // namespace

void Context::emitEventText(const std::string& name, const std::string& payloadJson) {
    // Text that does not parse is dropped without an event.
    if (auto payload = core::parseJson(payloadJson)) emitEvent(name, *payload);
}

std::string Request::header(std::string_view name) const { return find(headers, name); }
std::string Response::header(std::string_view name) const { return find(headers, name); }

void Response::setHeader(std::string name, std::string value) {
    for (auto& [k, v] : headers) {
        if (core::iequals(k, name)) {
            v = std::move(value);
            return;
        }
    }
    headers.emplace_back(std::move(name), std::move(value));
}

}  // namespace shell
