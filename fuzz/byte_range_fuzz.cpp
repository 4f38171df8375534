// Byte ranges both ways. Mode 0: a host's answer to a Range request through
// the launcher's streaming reader: fed whole or split anywhere, the outcome is
// the same; no byte outside the asked ranges is handed on, none twice; a
// finished answer delivered every asked byte. Mode 1: a client's Range header
// through the portal's range selection: every chosen range lies inside the
// file, and together they never exceed it.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/byte_ranges.h"
#include "fuzz/fuzz_support.h"
#include "server/media/range_request.h"

namespace {

constexpr int64_t kSpan = 4096;

struct Outcome {
    std::string error;  // empty on success
    std::vector<int> seen = std::vector<int>(2 * kSpan, 0);
    std::string image = std::string(2 * kSpan, '\0');
    int64_t delivered = 0;
    bool refused = false;
};

// "o+l,o+l" with small numbers.
std::vector<core::ByteRange> parseAsked(std::string_view line) {
    std::vector<core::ByteRange> out;
    while (!line.empty() && out.size() < 80) {
        std::string_view spec = fuzz::splitAt(line, ',');
        std::string_view off = fuzz::splitAt(spec, '+');
        int64_t o = 0, l = 0;
        for (char c : off) o = (o * 10 + (c & 0x0f)) % kSpan;
        for (char c : spec) l = (l * 10 + (c & 0x0f)) % kSpan;
        out.push_back({o, l});
    }
    return out;
}

Outcome feed(const std::vector<core::ByteRange>& asked, int status, const core::HttpHeaders& headers,
             std::string_view body, size_t split, int64_t contentLength) {
    Outcome out;
    core::RangeAnswerReader reader(asked, [&](int64_t offset, std::string_view bytes) -> core::Status {
        fuzz::check(offset >= 0 && offset + static_cast<int64_t>(bytes.size()) <= 2 * kSpan, "bytes outside the span");
        for (size_t i = 0; i < bytes.size(); ++i) {
            const int64_t at = offset + static_cast<int64_t>(i);
            bool inside = false;
            for (const auto& r : asked) inside = inside || (at >= r.offset && at < r.end());
            fuzz::check(inside, "a byte outside the asked ranges: " + std::to_string(at));
            fuzz::check(++out.seen[static_cast<size_t>(at)] == 1, "a byte handed on twice: " + std::to_string(at));
            out.image[static_cast<size_t>(at)] = bytes[i];
        }
        out.delivered += static_cast<int64_t>(bytes.size());
        return std::nullopt;
    });
    auto done = [&](const core::Status& st) {
        out.error = st ? st->text() : "";
        out.refused = reader.multiRangeRefused();
        return out;
    };
    if (!reader.onResponse(status, headers, contentLength)) return done(reader.abortError());
    for (std::string_view piece : {body.substr(0, split), body.substr(split)})
        if (!piece.empty() && !reader.onData(piece.data(), piece.size())) return done(reader.abortError());
    return done(reader.finish());
}

void answerMode(std::string_view in) {
    if (in.size() < 2) return;
    const size_t splitSeed = static_cast<uint8_t>(in[0]) | static_cast<size_t>(static_cast<uint8_t>(in[1])) << 8;
    in.remove_prefix(2);
    auto normalized = core::normalizeRanges(parseAsked(fuzz::splitAt(in, '\n')));
    if (!normalized) return;
    const std::vector<core::ByteRange>& asked = *normalized;
    int status = 0;
    for (char c : fuzz::splitAt(in, '\n').substr(0, 3)) status = status * 10 + (c & 0x0f);
    core::HttpHeaders headers;
    for (std::string_view line = fuzz::splitAt(in, '\n'); !line.empty(); line = fuzz::splitAt(in, '\n')) {
        std::string_view name = fuzz::splitAt(line, ':');
        headers.emplace_back(std::string(name), std::string(line));
    }
    const std::string_view body = in;
    const int64_t length = (splitSeed & 1) ? -1 : static_cast<int64_t>(body.size());
    const size_t split = body.empty() ? 0 : splitSeed % (body.size() + 1);

    Outcome whole = feed(asked, status, headers, body, body.size(), length);
    Outcome halves = feed(asked, status, headers, body, split, length);
    fuzz::check(whole.error == halves.error, "the outcome depends on the split: \"" + whole.error + "\" / \"" +
                                                  halves.error + "\"");
    fuzz::check(whole.image == halves.image && whole.seen == halves.seen, "the bytes depend on the split");
    fuzz::check(!whole.refused || !whole.error.empty(), "a refused multi-range answer reported as success");
    int64_t askedBytes = 0;
    for (const auto& r : asked) askedBytes += r.length;
    if (whole.error.empty()) fuzz::check(whole.delivered == askedBytes, "a finished answer missed asked bytes");
}

void headerMode(std::string_view in) {
    int64_t size = 0;
    for (char c : fuzz::splitAt(in, '\n').substr(0, 12)) size = size * 10 + (c & 0x0f);
    const size_t maxRanges = 1 + size % 300;
    media::RangeSelection s = media::selectRanges(in, size, maxRanges);
    if (s.kind != media::RangeSelection::Kind::Partial) {
        fuzz::check(s.ranges.empty(), "ranges chosen for a whole or refused answer");
        return;
    }
    fuzz::check(!s.ranges.empty() && s.ranges.size() <= maxRanges, "a partial answer of " + std::to_string(s.ranges.size()) + " ranges");
    int64_t total = 0;
    for (const auto& r : s.ranges) {
        fuzz::check(r.offset >= 0 && r.length > 0 && r.offset + r.length <= size, "a range outside the file");
        total += r.length;
    }
    fuzz::check(total <= size, "ranges larger than the file together");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view in = fuzz::asText(data, size);
    if (in.empty()) return 0;
    const char mode = in[0];
    in.remove_prefix(1);
    if (mode & 1) {
        headerMode(in);
    } else {
        answerMode(in);
    }
    return 0;
}
