// The range answer reader, fed by hand-written answers. Every answer is also
// fed split at each byte boundary and one byte at a time: the outcome must
// not depend on how the body arrives.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/byte_ranges.h"

namespace {

using core::ByteRange;
using core::HttpHeaders;

// The host's file: every byte tells its offset at a glance.
const std::string kFile = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ+/";

// Both ends are inclusive, matching Content-Range: 10 to 15 gives the six bytes "abcdef".
std::string bytesOf(int64_t first, int64_t last) { return kFile.substr(first, last - first + 1); }
// The total is the real file size, so 10 to 15 becomes "bytes 10-15/64". Cases that need a wrong
// or unknown total write the header by hand.
std::string contentRange(int64_t first, int64_t last) {
    return "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + std::to_string(kFile.size());
}

struct Answer {
    int status = 206;
    HttpHeaders headers;
    std::string body;
    // A value of -1 is passed on as it is and stands for an answer without a Content-Length, such
    // as a chunked one.
    int64_t contentLength = -2;  // -2: the body's size, as a server announces it
};

// The announced range and the body agree here. Faulty variants are made from this by replacing the
// body with withBody.
Answer single(int64_t first, int64_t last) {
    return {206, {{"Content-Type", "application/octet-stream"}, {"Content-Range", contentRange(first, last)}},
            bytesOf(first, last)};
}

// A multipart/byteranges body as nginx frames it.
Answer multipart(const std::vector<std::pair<int64_t, int64_t>>& parts) {
    Answer a{206, {{"Content-Type", "multipart/byteranges; boundary=00000000042"}}, ""};
    // The line break before a boundary belongs to the delimiter and not to the part's data. Since
    // the first boundary has one too, the body opens with an empty line that the reader has to
    // skip as preamble.
    for (auto [first, last] : parts)
        a.body += "\r\n--00000000042\r\nContent-Type: application/octet-stream\r\nContent-Range: " +
                  contentRange(first, last) + "\r\n\r\n" + bytesOf(first, last);
    // The two dashes after the boundary mark the end. Without them the answer counts as truncated
    // even when all the asked bytes came.
    a.body += "\r\n--00000000042--\r\n";
    return a;
}

// The headers stay as they were, so the body can contradict them. With "abc" for 10-15, the
// default length announces 3 bytes against a range of 6, while -1 hides the shortage until the
// body ends.
Answer withBody(Answer a, std::string body, int64_t contentLength = -2) {
    a.body = std::move(body);
    a.contentLength = contentLength;
    return a;
}

struct Outcome {
    std::optional<core::Error> error;
    std::string image;  // a copy of the file with '.' where nothing arrived
    bool repeated = false;

    // Errors are compared by their text, so a split that changes the detail, such as a byte count,
    // fails as well as one that changes the kind. The has_value test comes first: after it, a
    // missing error on one side means it is missing on both.
    bool operator==(const Outcome& o) const {
        return image == o.image && repeated == o.repeated && error.has_value() == o.error.has_value() &&
               (!error || error->text() == o.error->text());
    }
};

// Feeds `answer` to a reader in pieces of the given sizes (the rest last).
Outcome feed(const std::vector<ByteRange>& asked, const Answer& answer, const std::vector<size_t>& pieces,
             int64_t fileSize = -1) {
    // This plays the part of the HTTP client: onResponse first, then onData for as long as it
    // returns true, then finish. Once either call refuses, the error is taken from abortError and
    // finish is not asked.
    Outcome out;
    out.image.assign(kFile.size(), '.');
    // The result is dereferenced without a check, so the cases must ask for valid ranges.
    auto normalized = core::normalizeRanges(asked);
    core::RangeAnswerReader reader(
        *normalized,
        [&](int64_t offset, std::string_view bytes) -> core::Status {
            for (size_t i = 0; i < bytes.size(); ++i) {
                // The at() call throws for an offset outside the file instead of writing past the
                // image.
                char& slot = out.image.at(static_cast<size_t>(offset) + i);
                // The file holds no '.', so another character in the slot means the byte was
                // delivered before.
                if (slot != '.') out.repeated = true;
                slot = bytes[i];
            }
            return std::nullopt;
        },
        fileSize);
    int64_t length = answer.contentLength == -2 ? static_cast<int64_t>(answer.body.size()) : answer.contentLength;
    if (!reader.onResponse(answer.status, answer.headers, length)) {
        out.error = reader.abortError();
        return out;
    }
    size_t at = 0;
    // The loop runs one round more than there are pieces, and that round sends what is left. With
    // pieces {3} and a body of 8 it feeds 3 and then 5, and with no pieces it feeds all 8 at once.
    // An empty body never reaches onData.
    for (size_t i = 0; i <= pieces.size() && at < answer.body.size(); ++i) {
        // The piece is capped at what is left of the body, so a list that adds up to more does no
        // harm. A piece of 0 results in a call with no bytes, which the reader must take without
        // changing the outcome.
        size_t n = i < pieces.size() ? std::min(pieces[i], answer.body.size() - at) : answer.body.size() - at;
        if (!reader.onData(answer.body.data() + at, n)) {
            out.error = reader.abortError();
            return out;
        }
        at += n;
    }
    // Faults that show only at the end are found here: a part cut short, a final boundary that
    // never came, or asked bytes left out.
    out.error = reader.finish();
    return out;
}

// The asked ranges may be in any order, since feed normalises them.
struct Case {
    const char* name;
    std::vector<ByteRange> asked;
    Answer answer;
    const char* kind;   // the error kind, or nullptr for success
    // Not compared when an error is expected, because bytes may have been delivered before the
    // fault was met. Those cases leave it empty.
    std::string image;  // on success: what landed where
    int64_t fileSize = -1;
};

std::vector<Case> cases() {
    const std::string nothing(kFile.size(), '.');
    auto image = [&](std::vector<std::pair<int64_t, int64_t>> spans) {
        std::string s = nothing;
        // The spans are inclusive, and each replacement is as long as what it replaces, so later
        // offsets stay valid.
        for (auto [f, l] : spans) s.replace(f, l - f + 1, bytesOf(f, l));
        return s;
    };
    return {
        {"one range", {{10, 6}}, single(10, 15), nullptr, image({{10, 15}})},
        {"one range, total unknown", {{10, 6}},
         Answer{206, {{"Content-Range", "bytes 10-15/*"}}, bytesOf(10, 15)}, nullptr, image({{10, 15}})},
        {"one range, chunked", {{0, 3}}, withBody(single(0, 2), "012", -1), nullptr, image({{0, 2}})},
        {"two parts in order", {{2, 3}, {40, 8}}, multipart({{2, 4}, {40, 47}}), nullptr, image({{2, 4}, {40, 47}})},
        {"parts in any order", {{2, 3}, {20, 1}, {40, 8}}, multipart({{40, 47}, {2, 4}, {20, 20}}), nullptr,
         image({{2, 4}, {20, 20}, {40, 47}})},
        {"a range split over two parts", {{10, 10}}, multipart({{15, 19}, {10, 14}}), nullptr, image({{10, 19}})},
        {"preamble, quoted boundary, bare line feeds, padding, epilogue", {{1, 2}, {30, 2}},
         Answer{206, {{"content-type", "Multipart/ByteRanges; charset=x; Boundary=\"b d\""}},
                "this is a preamble\n--b d  \ncontent-range: bytes 30-31/64\n\nuv\n--b d\n"
                "CONTENT-RANGE:bytes 1-2/64\nX-Other: 1\n\n12\n--b d--\r\n\r\n"},
         nullptr, image({{1, 2}, {30, 31}})},
        {"final boundary without a line end", {{5, 1}},
         Answer{206, {{"Content-Type", "multipart/byteranges; boundary=Q"}},
                "--Q\r\nContent-Range: bytes 5-5/64\r\n\r\n5\r\n--Q--"},
         nullptr, image({{5, 5}})},
        {"coalesced part: the gap is dropped", {{2, 3}, {8, 2}}, single(2, 9), nullptr, image({{2, 4}, {8, 9}})},
        {"file size as expected", {{0, 1}}, single(0, 0), nullptr, image({{0, 0}}), 64},

        {"200 instead of 206", {{0, 4}}, Answer{200, {}, kFile}, core::kRangesNotServed, ""},
        {"204 instead of 206", {{0, 4}}, Answer{204, {}, ""}, core::kRangesNotServed, ""},
        {"416", {{100, 4}}, Answer{416, {{"Content-Range", "bytes */64"}}, ""}, core::kRangeNotSatisfiable, ""},
        {"206 without Content-Range", {{0, 4}}, Answer{206, {}, "0123"}, core::kBadContentRange, ""},
        {"Content-Range backwards", {{0, 10}}, Answer{206, {{"Content-Range", "bytes 9-5/64"}}, "56789"},
         core::kBadContentRange, ""},
        {"Content-Range in another unit", {{0, 6}}, Answer{206, {{"Content-Range", "items 0-5/64"}}, "012345"},
         core::kBadContentRange, ""},
        {"Content-Range past its own total", {{0, 6}}, Answer{206, {{"Content-Range", "bytes 0-5/3"}}, "012345"},
         core::kBadContentRange, ""},
        {"Content-Range with a sign", {{0, 6}}, Answer{206, {{"Content-Range", "bytes +0-5/64"}}, "012345"},
         core::kBadContentRange, ""},
        {"another file size", {{0, 1}}, single(0, 0), core::kBadContentRange, "", 100},
        {"single part outside the asked range", {{10, 6}}, single(9, 15), core::kRangeNotAsked, ""},
        {"single part ending in a gap", {{2, 3}, {8, 2}}, single(2, 6), core::kRangeNotAsked, ""},
        {"part in a gap", {{2, 3}, {40, 8}}, multipart({{2, 4}, {20, 22}}), core::kRangeNotAsked, ""},
        {"part sent twice", {{2, 3}, {40, 8}}, multipart({{2, 4}, {2, 4}, {40, 47}}), core::kRangeNotAsked, ""},
        {"overlapping parts", {{10, 10}}, multipart({{10, 15}, {15, 19}}), core::kRangeNotAsked, ""},
        {"part without Content-Range", {{2, 3}},
         Answer{206, {{"Content-Type", "multipart/byteranges; boundary=Q"}}, "--Q\r\nContent-Type: x\r\n\r\n234\r\n--Q--\r\n"},
         core::kBadContentRange, ""},
        {"part with two Content-Range headers", {{2, 3}},
         Answer{206, {{"Content-Type", "multipart/byteranges; boundary=Q"}},
                "--Q\r\nContent-Range: bytes 2-4/64\r\nContent-Range: bytes 2-4/64\r\n\r\n234\r\n--Q--\r\n"},
         core::kBadContentRange, ""},
        {"multipart without a boundary", {{2, 3}},
         Answer{206, {{"Content-Type", "multipart/byteranges"}}, "--Q\r\n"}, core::kBadMultipart, ""},
        {"header line without a colon", {{2, 3}},
         Answer{206, {{"Content-Type", "multipart/byteranges; boundary=Q"}}, "--Q\r\nnonsense\r\n\r\n234\r\n--Q--\r\n"},
         core::kBadMultipart, ""},
        {"one range cut short", {{10, 6}}, withBody(single(10, 15), "abc", -1), core::kRangeAnswerTruncated, ""},
        {"Content-Length shorter than the range", {{10, 6}}, withBody(single(10, 15), "abc"),
         core::kRangeAnswerTruncated, ""},
        {"one range too long", {{10, 6}}, withBody(single(10, 15), "abcdefg", -1), core::kRangeAnswerTooLong, ""},
        {"Content-Length longer than the range", {{10, 6}}, withBody(single(10, 15), "abcdefg"),
         core::kRangeAnswerTooLong, ""},
        {"part cut short", {{2, 3}, {40, 8}},
         withBody(multipart({{2, 4}, {40, 47}}), multipart({{2, 4}, {40, 47}}).body.substr(0, 150)),
         core::kRangeAnswerTruncated, ""},
        {"no final boundary", {{2, 3}},
         Answer{206, {{"Content-Type", "multipart/byteranges; boundary=Q"}}, "--Q\r\nContent-Range: bytes 2-4/64\r\n\r\n234\r\n"},
         core::kRangeAnswerTruncated, ""},
        {"a range left out", {{2, 3}, {40, 8}}, multipart({{40, 47}}), core::kRangeAnswerTruncated, ""},
        {"boundary never comes", {{2, 3}},
         Answer{206, {{"Content-Type", "multipart/byteranges; boundary=Q"}}, "234"}, core::kRangeAnswerTruncated, ""},
        {"part longer than its Content-Range", {{2, 3}},
         Answer{206, {{"Content-Type", "multipart/byteranges; boundary=Q"}},
                "--Q\r\nContent-Range: bytes 2-4/64\r\n\r\n2345\r\n--Q--\r\n"},
         core::kRangeAnswerTooLong, ""},
        {"data after the closing boundary", {{2, 3}},
         Answer{206, {{"Content-Type", "multipart/byteranges; boundary=Q"}},
                "--Q\r\nContent-Range: bytes 2-4/64\r\n\r\n234\r\n--Q--\r\nmore"},
         core::kRangeAnswerTooLong, ""},
    };
}

TEST(RangeAnswerReader, OutcomeDoesNotDependOnHowTheBodyArrives) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        // The body in one piece is the reference. It is checked against the table once, and the
        // split runs below are then compared with it alone.
        Outcome whole = feed(c.asked, c.answer, {}, c.fileSize);
        if (c.kind) {
            ASSERT_TRUE(whole.error) << "no error";
            EXPECT_TRUE(whole.error->has(c.kind)) << whole.error->text();
        } else {
            // The text after << is evaluated only when the check fails, which is when there is an
            // error to read.
            EXPECT_FALSE(whole.error) << whole.error->text();
            EXPECT_EQ(whole.image, c.image);
            EXPECT_FALSE(whole.repeated);
        }
        // Both ends are included: 0 starts with an empty call, and the body's size gives
        // everything in the first piece. In between, the split falls inside boundaries, header
        // names, line ends and data, so state kept between calls is exercised at each byte.
        for (size_t split = 0; split <= c.answer.body.size(); ++split) {
            Outcome halves = feed(c.asked, c.answer, {split}, c.fileSize);
            // The mismatch may be that this run succeeded where the whole one failed, so the
            // message has to allow for a missing error.
            ASSERT_EQ(halves, whole) << "split at " << split << ": " << (halves.error ? halves.error->text() : "ok");
        }
        // The parentheses matter: they make a list with one entry of 1 per body byte, where braces
        // would make a list of two numbers.
        Outcome bytewise = feed(c.asked, c.answer, std::vector<size_t>(c.answer.body.size(), 1), c.fileSize);
        ASSERT_EQ(bytewise, whole) << (bytewise.error ? bytewise.error->text() : "ok");
    }
}

TEST(RangeAnswerReader, ErrorsNameWhatWasWrong) {
    struct Row {
        std::vector<ByteRange> asked;
        Answer answer;
        std::string text;
    };
    // These texts end up in callers' messages, so they are compared in full. For the short answer,
    // 10-15 is 6 bytes and "abc" brings 3, hence "3 of 6". For the range left out, 2-4 never came,
    // hence 3 missing bytes and the first missing range.
    const std::vector<Row> rows = {
        {{{0, 4}}, Answer{200, {}, kFile}, "host does not serve byte ranges: HTTP 200 instead of 206"},
        {{{100, 4}}, Answer{416, {{"Content-Range", "bytes */64"}}, ""},
         "range not satisfiable: HTTP 416 for a file of 64 bytes"},
        {{{0, 4}}, Answer{404, {}, "not here"}, "download HTTP 404"},
        {{{10, 6}}, single(9, 15), "range answer outside the ranges asked for: part 9-15 for bytes=10-15"},
        {{{10, 6}}, withBody(single(10, 15), "abc", -1), "range answer truncated: range 10-15 ended after 3 of 6 bytes"},
        {{{2, 3}, {40, 8}}, multipart({{40, 47}}), "range answer truncated: the answer left out 3 asked bytes, from 2-4"},
    };
    for (const Row& row : rows) {
        Outcome out = feed(row.asked, row.answer, {});
        // This has to be an ASSERT, because the next line reads the error.
        ASSERT_TRUE(out.error);
        EXPECT_EQ(out.error->text(), row.text);
    }
}

TEST(RangeAnswerReader, MultiRangeRefusalIsToldApartFromOtherFaults) {
    struct Row {
        std::vector<ByteRange> asked;
        Answer answer;
        bool refused;
    };
    // The flag asks whether single-range requests are still worth trying. A 416 says nothing about
    // that, so it stays false. In the last row, part 2-3 begins and ends on asked bytes and is
    // accepted though 4 and 40-47 are missing, so it is not a refusal either.
    const std::vector<Row> rows = {
        {{{2, 3}, {40, 8}}, Answer{200, {}, kFile}, true},
        {{{2, 3}, {40, 8}}, single(0, 63), true},  // the whole file as one part
        {{{2, 3}}, Answer{200, {}, kFile}, false},  // one range: nothing left to try
        {{{2, 3}, {40, 8}}, Answer{416, {}, ""}, false},
        {{{2, 3}, {40, 8}}, single(2, 3), false},  // served in part: the caller asks again
    };
    for (const Row& row : rows) {
        auto asked = *core::normalizeRanges(row.asked);
        core::RangeAnswerReader reader(asked, [](int64_t, std::string_view) { return core::Status{}; });
        // As in a real transfer, a body is offered only if the headers were accepted. The result
        // of onData is ignored because the flag alone is under test.
        if (reader.onResponse(row.answer.status, row.answer.headers, static_cast<int64_t>(row.answer.body.size())))
            reader.onData(row.answer.body.data(), row.answer.body.size());
        EXPECT_EQ(reader.multiRangeRefused(), row.refused) << row.answer.status;
    }
}

TEST(RangeAnswerReader, CallbackErrorStopsTheAnswer) {
    // Two ranges are asked for and two parts are sent, so a reader that carried on after the first
    // error would call the callback again.
    auto asked = *core::normalizeRanges({{2, 3}, {40, 8}});
    int calls = 0;
    core::RangeAnswerReader reader(asked, [&](int64_t, std::string_view) -> core::Status {
        ++calls;
        return core::Error("write staging file: disk full");
    });
    Answer a = multipart({{2, 4}, {40, 47}});
    ASSERT_TRUE(reader.onResponse(a.status, a.headers, static_cast<int64_t>(a.body.size())));
    EXPECT_FALSE(reader.onData(a.body.data(), a.body.size()));
    // A second call after the failure must return false without reaching the callback, as the
    // count of 1 then confirms.
    EXPECT_FALSE(reader.onData(a.body.data(), a.body.size()));
    EXPECT_EQ(calls, 1);
    // The callback's error comes back unchanged, with none of the range kinds wrapped around it,
    // so a local write failure is not mistaken for a fault of the host.
    EXPECT_EQ(reader.abortError().text(), "write staging file: disk full");
}

TEST(RangeAnswerReader, BodyBytesCountsEverythingThatTravels) {
    auto asked = *core::normalizeRanges({{2, 3}, {8, 2}});
    size_t body = 0, delivered = 0;
    core::RangeAnswerReader reader(
        asked,
        [&](int64_t, std::string_view b) -> core::Status {
            delivered += b.size();
            return std::nullopt;
        },
        -1, [&](size_t n) { body += n; });
    // Part 2-9 covers the asked 2-4 and 8-9 and the gap 5-7: 8 bytes travel and 5 are delivered.
    Answer a = single(2, 9);
    ASSERT_TRUE(reader.onResponse(a.status, a.headers, 8));
    ASSERT_TRUE(reader.onData(a.body.data(), a.body.size()));
    // Dropped gap bytes do not count as missing, so the answer is complete.
    EXPECT_FALSE(reader.finish());
    EXPECT_EQ(body, 8u);
    EXPECT_EQ(delivered, 5u);
}

TEST(ByteRanges, NormalizeSortsMergesAndDropsEmpty) {
    struct Row {
        std::vector<ByteRange> in;
        std::vector<ByteRange> out;
        std::string header;
    };
    // In the nested row, 50-59 lies inside 0-99 and must not pull the end back, then 90-119
    // extends it to 120. The last row starts at 2 to the power of 32, so an offset or end cut to
    // 32 bits would show in the header.
    const std::vector<Row> rows = {
        {{{0, 1}}, {{0, 1}}, "bytes=0-0"},
        {{{200, 100}, {0, 100}}, {{0, 100}, {200, 100}}, "bytes=0-99,200-299"},
        {{{0, 100}, {100, 50}}, {{0, 150}}, "bytes=0-149"},  // adjacent
        {{{0, 100}, {50, 10}, {90, 30}}, {{0, 120}}, "bytes=0-119"},  // nested and overlapping
        {{{5, 0}, {7, 1}, {9, 0}}, {{7, 1}}, "bytes=7-7"},
        {{{4294967296, 4294967296}}, {{4294967296, 4294967296}}, "bytes=4294967296-8589934591"},
    };
    for (const Row& row : rows) {
        auto got = core::normalizeRanges(row.in);
        ASSERT_TRUE(got) << got.error().text();
        EXPECT_EQ(*got, row.out);
        // The header's last byte is inclusive, one less than end(): offset 0 with length 150 is
        // written 0-149. No row normalises to nothing, because rangeHeaderValue needs at least one
        // range.
        EXPECT_EQ(core::rangeHeaderValue(*got), row.header);
    }
    // The text shows offset and length joined by a plus sign, so a negative length reads "0+-5".
    EXPECT_EQ(core::normalizeRanges({{-1, 5}}).error().text(), "invalid byte range -1+5");
    EXPECT_EQ(core::normalizeRanges({{0, -5}}).error().text(), "invalid byte range 0+-5");
    // The end would pass the largest 64-bit offset, so the sum has to be refused rather than wrap
    // to a negative number.
    EXPECT_FALSE(core::normalizeRanges({{INT64_MAX, 2}}));
    // An empty list is valid and gives an empty result, not an error.
    EXPECT_TRUE(core::normalizeRanges({})->empty());
}

}  // namespace
