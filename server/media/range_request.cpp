/*
 * Turns a Range header into byte spans of one file, or into a verdict to send all of it or none.
 * selectRanges walks the text after the unit once with a Scanner, one range per loop pass,
 * clipping each to the file size and adding up the lengths. It returns at the first syntax error
 * or exceeded limit, so whichever comes first in the header decides.
 */
#include "server/media/range_request.h"

#include <limits>
#include <optional>

#include "core/text.h"

namespace media {

namespace {

class Scanner {
public:
    explicit Scanner(std::string_view s) : s_(s) {}
    void skipBlanks() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t')) ++i_;
    }
    // Moves on only when the character matches, so callers can probe for an optional one.
    bool take(char c) {
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    bool atEnd() const { return i_ >= s_.size(); }
    // Digits as a number; nullopt when there are none or they overflow.
    std::optional<int64_t> number() {
        if (i_ >= s_.size() || s_[i_] < '0' || s_[i_] > '9') return std::nullopt;
        int64_t n = 0;
        for (; i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9'; ++i_) {
            int digit = s_[i_] - '0';
            // Tested before multiplying, because signed overflow is undefined: n * 10 + digit fits
            // exactly when n <= (max - digit) / 10.
            if (n > (std::numeric_limits<int64_t>::max() - digit) / 10) return std::nullopt;
            n = n * 10 + digit;
        }
        return n;
    }

private:
    std::string_view s_;
    size_t i_ = 0;
};

}  // namespace

RangeSelection selectRanges(std::string_view rangeHeader, int64_t fileSize, size_t maxRanges) {
    using Kind = RangeSelection::Kind;
    std::string_view v = rangeHeader;
    if (v.size() < 6 || !core::iequals(v.substr(0, 6), "bytes=")) return {Kind::Whole, {}};
    Scanner in(v.substr(6));
    RangeSelection out{Kind::Partial, {}};
    int64_t total = 0;
    size_t specs = 0;
    for (;;) {
        in.skipBlanks();
        int64_t start = 0, endExclusive = 0;
        if (in.take('-')) {
            in.skipBlanks();
            auto suffix = in.number();
            if (!suffix) return {Kind::NotSatisfiable, {}};
            // With 1000 bytes, "-100" starts at 900; "-0" starts at 1000, an empty span that is
            // dropped below.
            start = *suffix >= fileSize ? 0 : fileSize - *suffix;
            endExclusive = fileSize;
        } else {
            auto first = in.number();
            if (!first) return {Kind::NotSatisfiable, {}};
            in.skipBlanks();
            if (!in.take('-')) return {Kind::NotSatisfiable, {}};
            in.skipBlanks();
            start = *first;
            endExclusive = fileSize;
            // No digits means up to the end of the file. A number that overflows also gives
            // nullopt, but its unread digits then fail the end-of-text check below.
            if (auto last = in.number()) {
                if (*last < *first) return {Kind::NotSatisfiable, {}};
                // Comparing first also keeps the + 1 from overflowing when the last position is
                // the largest int64_t.
                if (*last < fileSize) endExclusive = *last + 1;
            }
        }
        in.skipBlanks();
        const bool more = in.take(',');
        if (!more && !in.atEnd()) return {Kind::NotSatisfiable, {}};
        // Counted before empty spans are dropped, so ranges past the end of the file use up the
        // limit too.
        if (++specs > maxRanges) return {Kind::Whole, {}};
        if (start < endExclusive) {
            out.ranges.push_back({start, endExclusive - start});
            total += endExclusive - start;
            if (total > fileSize) return {Kind::Whole, {}};
        }
        if (!more) break;
    }
    if (out.ranges.empty()) return {Kind::NotSatisfiable, {}};
    return out;
}

}  // namespace media
