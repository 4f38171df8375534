#pragma once
// What a GET for a stored file answers to its Range header, by the rules web
// servers follow (nginx's, which CDNs share):
//
//   - only the "bytes" unit counts; another unit, or no header, means the
//     whole file;
//   - "a-b", "a-" and the suffix form "-n", several separated by commas, in
//     the order asked; an end past the file is cut to its last byte, a
//     suffix longer than the file is the whole file;
//   - a range that starts at or past the end is dropped; when none is left,
//     or the header does not parse, the answer is 416;
//   - a list whose ranges add up to more than the file, or that holds more
//     than `maxRanges` ranges, is answered with the whole file (the client
//     asked for more than there is, perhaps overlapping on purpose).
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/byte_ranges.h"

namespace media {

struct RangeSelection {
    enum class Kind { Whole, Partial, NotSatisfiable };
    Kind kind = Kind::Whole;
    std::vector<core::ByteRange> ranges;  // for Partial: one or more, in the order asked
};

inline constexpr size_t kMaxRangesPerRequest = 256;

RangeSelection selectRanges(std::string_view rangeHeader, int64_t fileSize, size_t maxRanges = kMaxRangesPerRequest);

}  // namespace media
