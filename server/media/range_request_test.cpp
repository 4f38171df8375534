#include "server/media/range_request.h"

#include <gtest/gtest.h>

namespace media {
namespace {

using Kind = RangeSelection::Kind;

TEST(SelectRanges, WebServerRules) {
    struct Row {
        const char* header;
        Kind kind;
        std::vector<core::ByteRange> ranges;
    };
    const int64_t size = 1000;
    const std::vector<Row> rows = {
        {"bytes=0-99", Kind::Partial, {{0, 100}}},
        {"bytes=900-", Kind::Partial, {{900, 100}}},
        {"bytes=-100", Kind::Partial, {{900, 100}}},
        {"bytes=-5000", Kind::Partial, {{0, 1000}}},  // a suffix longer than the file: all of it
        {"bytes=0-", Kind::Partial, {{0, 1000}}},
        {"bytes=990-2000", Kind::Partial, {{990, 10}}},  // cut to the last byte
        {"bytes=999-999", Kind::Partial, {{999, 1}}},
        {"BYTES=1-2", Kind::Partial, {{1, 2}}},
        {"bytes= 500-509 , 0-9,  -10", Kind::Partial, {{500, 10}, {0, 10}, {990, 10}}},  // the order asked
        {"bytes=0-9,1000-1010,20-29", Kind::Partial, {{0, 10}, {20, 10}}},  // the unsatisfiable one dropped
        {"bytes=1000-", Kind::NotSatisfiable, {}},
        {"bytes=1000-1010,2000-", Kind::NotSatisfiable, {}},
        {"bytes=-0", Kind::NotSatisfiable, {}},
        {"bytes=5-2", Kind::NotSatisfiable, {}},
        {"bytes=abc", Kind::NotSatisfiable, {}},
        {"bytes=", Kind::NotSatisfiable, {}},
        {"bytes=0-9,", Kind::NotSatisfiable, {}},
        {"bytes=1-2-3", Kind::NotSatisfiable, {}},
        {"bytes=99999999999999999999-", Kind::NotSatisfiable, {}},
        {"items=0-9", Kind::Whole, {}},
        {"", Kind::Whole, {}},
        {"bytes=0-999,0-999", Kind::Whole, {}},  // more than the file
        {"bytes=0-0,0-0,0-0,0-0", Kind::Partial, {{0, 1}, {0, 1}, {0, 1}, {0, 1}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.header);
        RangeSelection got = selectRanges(row.header, size);
        EXPECT_EQ(got.kind, row.kind);
        EXPECT_EQ(got.ranges, row.ranges);
    }
    EXPECT_EQ(selectRanges("bytes=0-", 0).kind, Kind::NotSatisfiable);  // an empty file has no bytes to give
    EXPECT_EQ(selectRanges("bytes=0-0,2-2,4-4", size, 2).kind, Kind::Whole);  // past the count bound
}

}  // namespace
}  // namespace media
