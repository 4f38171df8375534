#pragma once
// Helpers for API base candidates. Pure functions; thread-safe.
#include <string>
#include <string_view>
#include <vector>

namespace launcher {

// True when the trimmed text is an absolute http or https URL with a host.
bool isHTTPURL(std::string_view text);
// Each entry trimmed of white space and trailing "/"; empty entries and
// entries already met (compared without regard to case) dropped; first-seen
// order and spelling kept.
std::vector<std::string> uniqueStrings(const std::vector<std::string>& list);

}  // namespace launcher
