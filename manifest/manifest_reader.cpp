#include "manifest/manifest_reader.h"

#include <limits>

#include "core/text.h"
#include "manifest/update_paths.h"

namespace game {

int64_t parseManifestSize(std::string_view field) {
    std::string s = core::trim(field);
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    size_t digits = i;
    uint64_t value = 0;
    const uint64_t limit = negative ? uint64_t(std::numeric_limits<int64_t>::max()) + 1
                                    : uint64_t(std::numeric_limits<int64_t>::max());
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        uint64_t d = uint64_t(s[i] - '0');
        if (value > (limit - d) / 10) return 0;
        value = value * 10 + d;
        ++i;
    }
    if (i == digits) return 0;
    if (negative) return value == limit ? std::numeric_limits<int64_t>::min() : -int64_t(value);
    return int64_t(value);
}

bool UpdateManifestCursor::read(UpdateItem* item) {
    while (pos_ < text_.size()) {
        size_t end = text_.find('\n', pos_);
        if (end == std::string_view::npos) end = text_.size();
        std::string_view view = core::trimView(text_.substr(pos_, end - pos_));
        pos_ = end + 1;
        // Fields after the third are ignored.
        size_t bar1 = view.find('|');
        if (bar1 == std::string::npos) continue;
        size_t bar2 = view.find('|', bar1 + 1);
        if (bar2 == std::string::npos) continue;
        size_t bar3 = view.find('|', bar2 + 1);
        auto rel = cleanUpdateRelPath(view.substr(0, bar1));
        if (!rel || isIgnoredUpdateRelPath(*rel)) continue;
        if (!item) return true;
        item->RelPath = std::move(*rel);
        item->Hash = core::toUpper(core::trim(view.substr(bar1 + 1, bar2 - bar1 - 1)));
        item->Size = parseManifestSize(bar3 == std::string::npos ? view.substr(bar2 + 1)
                                                                 : view.substr(bar2 + 1, bar3 - bar2 - 1));
        return true;
    }
    return false;
}

std::vector<UpdateItem> parseUpdateManifest(std::string_view text) {
    std::vector<UpdateItem> items;
    UpdateManifestCursor cursor(text);
    for (UpdateItem item; cursor.next(item);) items.push_back(std::move(item));
    return items;
}

std::set<std::string> parseUpdateHashFiles(std::string_view text) {
    std::set<std::string> out;
    for (const auto& raw : core::split(text, '\n')) {
        std::string line = core::trim(raw);
        if (line.empty() || line.front() == '#') continue;
        auto rel = cleanUpdateRelPath(line);
        if (!rel || isIgnoredUpdateRelPath(*rel)) continue;
        out.insert(std::move(*rel));
    }
    return out;
}

}  // namespace game
