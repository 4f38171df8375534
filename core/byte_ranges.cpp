/*
 * Fetches byte ranges of a URL with HTTP Range requests and hands the asked bytes to a callback
 * with their file offsets. fetchRanges() sorts and merges the ranges, packs them into requests and
 * gives each answer to a new RangeAnswerReader. The reader judges the headers first, then takes
 * the body as one part or through a multipart state machine that keeps its place between calls, so
 * chunks may split anywhere. Afterwards finishFraming() judges how the body ended and missing()
 * lists the gaps, from which fetchRanges() decides whether to go on, ask for single ranges or give
 * up.
 */
#include "core/byte_ranges.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <deque>
#include <limits>
#include <optional>
#include <utility>

#include "core/text.h"

namespace core {

namespace {

// Longest header or boundary line a multipart body may carry, and the most
// bytes before its first boundary: a body that exceeds them is not the
// framing it claims to be.
constexpr size_t kMaxLineBytes = 8192;
constexpr size_t kMaxPreambleBytes = 8192;

// Both ends are inclusive: "bytes 0-99/500" gives first 0, last 99 and total 500.
struct ContentRange {
    int64_t first = -1;  // -1 for "*"
    int64_t last = -1;
    int64_t total = -1;  // -1 for "*"
};

std::optional<int64_t> parseCount(std::string_view s) {
    // The largest int64_t has 19 digits. from_chars reports a value that does not fit, but reads a
    // leading minus, hence the test for n < 0 below.
    if (s.empty() || s.size() > 19) return std::nullopt;
    int64_t n = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    if (ec != std::errc() || end != s.data() + s.size() || n < 0) return std::nullopt;
    return n;
}

// "bytes <first>-<last>/<total>" with "*" for an unknown total, or
// "bytes */<total>" (the form a 416 carries).
std::optional<ContentRange> parseContentRange(std::string_view value) {
    std::string text = trim(value);
    std::string_view v = text;
    // Six bytes are the unit and one separator, which keeps v[5] and substr(6) in range.
    if (v.size() < 6 || !iequals(v.substr(0, 5), "bytes") || (v[5] != ' ' && v[5] != '\t')) return std::nullopt;
    std::string spec = trim(v.substr(6));
    size_t slash = spec.find('/');
    if (slash == std::string::npos) return std::nullopt;
    std::string_view range = std::string_view(spec).substr(0, slash);
    std::string_view total = std::string_view(spec).substr(slash + 1);
    ContentRange out;
    if (total != "*") {
        auto t = parseCount(total);
        if (!t) return std::nullopt;
        out.total = *t;
    }
    if (range == "*") return out.total >= 0 ? std::optional(out) : std::nullopt;
    size_t dash = range.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    auto first = parseCount(range.substr(0, dash));
    auto last = parseCount(range.substr(dash + 1));
    // The largest int64_t is refused as a last position because lengths and ends are computed by
    // adding 1 to it.
    if (!first || !last || *last < *first || *last == std::numeric_limits<int64_t>::max()) return std::nullopt;
    if (out.total >= 0 && *last >= out.total) return std::nullopt;
    out.first = *first;
    out.last = *last;
    return out;
}

// The first match wins. An absent header looks the same as an empty one, so hasHeader() exists to
// tell them apart.
std::string headerValue(const HttpHeaders& headers, std::string_view name) {
    for (const auto& [n, v] : headers)
        if (iequals(n, name)) return v;
    return {};
}

bool hasHeader(const HttpHeaders& headers, std::string_view name) {
    for (const auto& h : headers)
        if (iequals(h.first, name)) return true;
    return false;
}

// The boundary parameter of a multipart Content-Type; empty when absent.
std::string boundaryParameter(std::string_view contentType) {
    for (const std::string& param : split(contentType, ';')) {
        size_t eq = param.find('=');
        if (eq == std::string::npos || !iequals(trim(std::string_view(param).substr(0, eq)), "boundary")) continue;
        std::string value = trim(std::string_view(param).substr(eq + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            std::string unquoted;
            for (size_t i = 1; i + 1 < value.size(); ++i) {
                // A backslash makes the next character literal, so "a\"b" in quotes gives a"b. The
                // bound keeps an escape from taking in the closing quote.
                if (value[i] == '\\' && i + 2 < value.size()) ++i;
                unquoted += value[i];
            }
            return unquoted;
        }
        return value;
    }
    return {};
}

std::string spanText(int64_t first, int64_t last) { return std::to_string(first) + "-" + std::to_string(last); }

// Index of the asked range holding `offset`, or -1.
int64_t rangeHolding(const std::vector<ByteRange>& asked, int64_t offset) {
    // The ranges must be sorted and disjoint, so only the last one starting at or before the
    // offset can hold it. With 0-99 and 200-299, offset 150 leads to 0-99, whose end of 100 is not
    // past it, and the result is -1.
    auto it = std::upper_bound(asked.begin(), asked.end(), offset,
                               [](int64_t off, const ByteRange& r) { return off < r.offset; });
    if (it == asked.begin()) return -1;
    --it;
    return offset < it->end() ? it - asked.begin() : -1;
}

bool isBlankByte(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

// Returns the form the reader's searches depend on: non-empty ranges sorted by offset, with a gap
// between neighbours. One invalid range refuses the whole list.
Result<std::vector<ByteRange>> normalizeRanges(std::vector<ByteRange> ranges) {
    for (const ByteRange& r : ranges) {
        if (r.offset < 0 || r.length < 0) return Error("invalid byte range " + std::to_string(r.offset) + "+" + std::to_string(r.length));
        // Written as a subtraction because adding offset and length could itself overflow.
        if (r.length > std::numeric_limits<int64_t>::max() - r.offset)
            return Error("byte range past the largest offset: " + std::to_string(r.offset) + "+" + std::to_string(r.length));
    }
    // An empty range cannot be written in a Range header: offset 5 with length 0 would come out as
    // "5-4".
    std::erase_if(ranges, [](const ByteRange& r) { return r.length == 0; });
    std::sort(ranges.begin(), ranges.end(), [](const ByteRange& a, const ByteRange& b) { return a.offset < b.offset; });
    std::vector<ByteRange> out;
    for (const ByteRange& r : ranges) {
        if (!out.empty() && r.offset <= out.back().end()) {
            // Ranges that touch are joined too: 0+100 and 100+50 become 0+150. The max keeps the
            // longer end when r lies inside the last range, so 0+100 and 10+5 stay 0+100.
            out.back().length = std::max(out.back().end(), r.end()) - out.back().offset;
        } else {
            out.push_back(r);
        }
    }
    return out;
}

std::string rangeHeaderValue(const std::vector<ByteRange>& ranges) {
    std::string value = "bytes=";
    for (size_t i = 0; i < ranges.size(); ++i) {
        if (i) value += ',';
        // The header's last position is inclusive, so offset 0 with length 100 is written "0-99".
        value += spanText(ranges[i].offset, ranges[i].end() - 1);
    }
    return value;
}

// The asked ranges must be sorted and disjoint, as normalizeRanges() leaves them. A negative
// fileSize turns off the check against the total that a part names.
RangeAnswerReader::RangeAnswerReader(std::vector<ByteRange> asked, RangeBytesCallback onBytes, int64_t fileSize,
                                     std::function<void(size_t)> onBodyBytes)
    : asked_(std::move(asked)), onBytes_(std::move(onBytes)), fileSize_(fileSize), onBodyBytes_(std::move(onBodyBytes)) {
    for (const ByteRange& r : asked_) askedBytes_ += r.length;
}

bool RangeAnswerReader::fail(const char* kind, std::string detail) {
    // The first failure is kept, so a later one cannot hide the cause. The false result lets
    // callers fail and stop in one statement.
    if (!failure_) failure_ = Error(kind, Error(std::move(detail)));
    return false;
}

Error RangeAnswerReader::abortError() const { return failure_ ? *failure_ : Error("transfer aborted"); }

// Must run before onData(), which needs the mode set here. Each false return leaves a failure
// behind; multiRangeRefused_ also tells fetchRanges() that asking for single ranges is worth a
// try.
bool RangeAnswerReader::onResponse(int status, const HttpHeaders& headers, int64_t contentLength) {
    if (status == 416) {
        std::string detail = "HTTP 416";
        if (auto cr = parseContentRange(headerValue(headers, "Content-Range")); cr && cr->total >= 0)
            detail += " for a file of " + std::to_string(cr->total) + " bytes";
        return fail(kRangeNotSatisfiable, detail);
    }
    if (status >= 300) {
        failure_ = Error("download HTTP " + std::to_string(status));
        return false;
    }
    // The body is refused before any of it is delivered, so the whole batch can be asked for again
    // without handing bytes over twice.
    if (status != 206) {
        multiRangeRefused_ = asked_.size() > 1;
        return fail(kRangesNotServed, "HTTP " + std::to_string(status) + " instead of 206");
    }
    std::string contentType = headerValue(headers, "Content-Type");
    // The type is compared in lower case, but the boundary is read from the original text because
    // its case matters when lines are matched.
    if (startsWith(toLower(trim(contentType)), "multipart/byteranges")) {
        mode_ = Mode::Multipart;
        boundary_ = boundaryParameter(contentType);
        // An empty boundary would leave a bare "--" as the mark between parts.
        if (boundary_.empty() || boundary_.size() > 200) return fail(kBadMultipart, "no usable boundary in " + contentType);
        delimiter_ = "\r\n--" + boundary_;
        state_ = State::Preamble;
        return true;
    }
    mode_ = Mode::Single;
    if (!hasHeader(headers, "Content-Range")) return fail(kBadContentRange, "206 without Content-Range");
    if (!beginPart(headerValue(headers, "Content-Range"))) {
        // A multi-range request answered with, say, the whole file as one
        // part: the host ignores the list, but may still serve one range.
        if (asked_.size() > 1 && failure_->has(kRangeNotAsked)) multiRangeRefused_ = true;
        return false;
    }
    // beginPart() has set remaining_ to the range's length, so a mismatch shows before any data.
    // For 0-99, a length of 120 is too long and one of 80 is truncated. A negative length skips
    // the check.
    if (contentLength >= 0 && contentLength != remaining_) {
        std::string detail = "Content-Length " + std::to_string(contentLength) + " for a range of " +
                             std::to_string(remaining_) + " bytes";
        return fail(contentLength > remaining_ ? kRangeAnswerTooLong : kRangeAnswerTruncated, detail);
    }
    return true;
}

// Checks a part's Content-Range and makes it the current part.
bool RangeAnswerReader::beginPart(std::string_view contentRange) {
    auto cr = parseContentRange(contentRange);
    if (!cr || cr->first < 0) return fail(kBadContentRange, "\"" + std::string(contentRange) + "\"");
    if (fileSize_ >= 0 && cr->total >= 0 && cr->total != fileSize_)
        return fail(kBadContentRange, "\"" + std::string(contentRange) + "\" names a file of " + std::to_string(cr->total) +
                                          " bytes, expected " + std::to_string(fileSize_));
    // Only the two ends must lie in asked ranges, and not necessarily in the same one. With 0-99
    // and 200-299 asked, a part 0-299 is accepted, and deliver() drops 100-199.
    if (rangeHolding(asked_, cr->first) < 0 || rangeHolding(asked_, cr->last) < 0)
        return fail(kRangeNotAsked, "part " + spanText(cr->first, cr->last) + " for " + rangeHeaderValue(asked_));
    // Parts may come in any order, but a byte sent twice would reach the callback twice and make
    // deliveredBytes_ too large for the comparison in finish().
    for (const ByteRange& p : parts_)
        if (cr->first < p.end() && p.offset <= cr->last)
            return fail(kRangeNotAsked, "part " + spanText(cr->first, cr->last) + " repeats bytes of part " +
                                            spanText(p.offset, p.end() - 1));
    // parts_ keeps the order of arrival, since other methods take parts_.back() as the current
    // part.
    parts_.push_back({cr->first, cr->last - cr->first + 1});
    position_ = cr->first;
    remaining_ = cr->last - cr->first + 1;
    return true;
}

// Hands the asked bytes among the next `size` data bytes of the current part
// to the callback; bytes in a gap between asked ranges are dropped.
bool RangeAnswerReader::deliver(const char* data, size_t size) {
    int64_t pos = position_;
    const int64_t stop = position_ + static_cast<int64_t>(size);
    auto it = std::upper_bound(asked_.begin(), asked_.end(), pos,
                               [](int64_t off, const ByteRange& r) { return off < r.offset; });
    // upper_bound skips a range that began before pos but still covers it. With 0-99 and 200-299
    // asked and 200 bytes from position 50, it finds the second range; stepping back gives 50-99
    // first, then 200-249.
    if (it != asked_.begin() && std::prev(it)->end() > pos) --it;
    for (; it != asked_.end() && it->offset < stop; ++it) {
        int64_t from = std::max(pos, it->offset);
        int64_t to = std::min(stop, it->end());
        // An empty chunk inside a range ends up here, so the callback is not called with no bytes.
        if (from >= to) continue;
        std::string_view bytes(data + (from - position_), static_cast<size_t>(to - from));
        if (auto e = onBytes_(from, bytes)) {
            if (!failure_) failure_ = std::move(*e);
            return false;
        }
        deliveredBytes_ += to - from;
    }
    position_ = stop;
    // Gap bytes count here as well, because remaining_ follows the part's own length, while
    // deliveredBytes_ counts only asked bytes.
    remaining_ -= static_cast<int64_t>(size);
    return true;
}

bool RangeAnswerReader::onData(const char* data, size_t size) {
    if (failure_) return false;
    // Reports the raw body size, boundaries, part headers and dropped bytes included, before
    // anything is parsed.
    if (onBodyBytes_) onBodyBytes_(size);
    if (mode_ == Mode::Multipart) return feedMultipart(data, size);
    if (mode_ != Mode::Single) return fail(kBadContentRange, "data before the answer's headers");
    if (static_cast<int64_t>(size) <= remaining_) return deliver(data, size);
    // The range's own bytes still count; what follows them does not.
    if (remaining_ > 0 && !deliver(data, static_cast<size_t>(remaining_))) return false;
    return fail(kRangeAnswerTooLong, "more than the " + std::to_string(parts_.back().length) + " bytes of the range");
}

// Moves bytes into `line_` up to and including a line feed. `complete` tells
// whether the line ended (`line_` then holds it without its line end); false
// with a failure when it grows too long.
bool RangeAnswerReader::takeLine(const char*& data, size_t& size, bool& complete) {
    const char* nl = static_cast<const char*>(std::memchr(data, '\n', size));
    size_t n = nl ? static_cast<size_t>(nl - data) + 1 : size;
    // line_ carries an unfinished line over to the next call, so a carriage return and line feed
    // that arrive in different chunks are still removed together.
    line_.append(data, n);
    data += n;
    size -= n;
    if (state_ == State::Preamble) preambleBytes_ += n;
    complete = nl != nullptr;
    // Unfinished lines are tested too; otherwise a body without line feeds would make line_ grow
    // with every chunk.
    if (line_.size() > kMaxLineBytes) return fail(kBadMultipart, "a line longer than " + std::to_string(kMaxLineBytes) + " bytes");
    if (complete) {
        line_.pop_back();
        if (!line_.empty() && line_.back() == '\r') line_.pop_back();
    }
    return true;
}

// A line before the first boundary: the boundary, or preamble to skip.
bool RangeAnswerReader::preambleLine(std::string_view line) {
    // The first boundary may open the body with no line end before it, so it is matched as a line
    // and not through delimiter_. For the boundary "abc", a line "--abcd" is skipped as preamble.
    const std::string dashBoundary = "--" + boundary_;
    if (startsWith(line, dashBoundary)) {
        std::string_view rest = line.substr(dashBoundary.size());
        if (startsWith(rest, "--") || isBlank(rest)) return boundaryLine(rest);
    }
    if (preambleBytes_ > kMaxPreambleBytes)
        return fail(kBadMultipart, "no boundary \"" + boundary_ + "\" in the first " +
                                       std::to_string(kMaxPreambleBytes) + " bytes");
    return true;
}

bool RangeAnswerReader::headerLine(std::string_view line) {
    if (line.empty()) {
        // The empty line ends the part's headers, and only now is the stored Content-Range
        // checked. Clearing the flag lets the next part bring its own.
        if (!partHasRange_) return fail(kBadContentRange, "a part without Content-Range");
        partHasRange_ = false;
        if (!beginPart(partRange_)) return false;
        state_ = State::Data;
        return true;
    }
    size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return fail(kBadMultipart, "part header line \"" + std::string(line) + "\"");
    // Other part headers need only have a name and a colon; their values are ignored.
    if (iequals(trim(line.substr(0, colon)), "Content-Range")) {
        if (partHasRange_) return fail(kBadContentRange, "a part with two Content-Range headers");
        partHasRange_ = true;
        partRange_ = trim(line.substr(colon + 1));
    }
    return true;
}

// The rest of a boundary line, after "--<boundary>": "--" closes the body,
// blanks (transport padding) open the next part's headers.
bool RangeAnswerReader::boundaryLine(std::string_view rest) {
    if (startsWith(rest, "--")) {
        state_ = State::Epilogue;
        return true;
    }
    if (!isBlank(rest)) return fail(kBadMultipart, "text after a boundary: \"" + std::string(rest) + "\"");
    state_ = State::Headers;
    return true;
}

// Each pass consumes bytes as state_ directs. After the preamble, parts cycle through Headers,
// Data, Delimiter and AfterBoundary until a closing boundary leads to Epilogue. Progress is kept
// in members, so a call may end at any byte.
bool RangeAnswerReader::feedMultipart(const char* data, size_t size) {
    while (size > 0) {
        switch (state_) {
            case State::Preamble:
            case State::Headers:
            case State::AfterBoundary: {
                bool complete = false;
                if (!takeLine(data, size, complete)) return false;
                // Without a line feed takeLine() has used up the chunk, so the loop ends and the
                // text waits in line_.
                if (!complete) break;
                // Empties line_ before the handler changes state, so the next line starts fresh.
                const std::string line = std::exchange(line_, std::string());
                const bool ok = state_ == State::Preamble ? preambleLine(line)
                                : state_ == State::Headers ? headerLine(line)
                                                           : boundaryLine(line);
                if (!ok) return false;
                break;
            }
            case State::Data: {
                // Only the length from Content-Range ends the data, so bytes inside a part that
                // look like a boundary are still delivered.
                size_t n = static_cast<size_t>(std::min<int64_t>(remaining_, static_cast<int64_t>(size)));
                if (!deliver(data, n)) return false;
                data += n;
                size -= n;
                if (remaining_ == 0) {
                    state_ = State::Delimiter;
                    matched_ = 0;
                }
                break;
            }
            case State::Delimiter: {
                // Matched one byte at a time, as the delimiter may be split between calls. For the
                // boundary "abc" it is seven bytes long, and a bare line feed moves straight to
                // index 2, the first dash.
                char c = *data;
                if (matched_ == 0 && c == '\n') {
                    matched_ = 2;  // a bare line feed before the boundary
                } else if (c == delimiter_[matched_]) {
                    ++matched_;
                } else {
                    const ByteRange& part = parts_.back();
                    return fail(kRangeAnswerTooLong, "part " + spanText(part.offset, part.end() - 1) +
                                                         " runs past its Content-Range");
                }
                ++data;
                --size;
                if (matched_ == delimiter_.size()) {
                    state_ = State::AfterBoundary;
                    line_.clear();
                }
                break;
            }
            case State::Epilogue: {
                // Trailing blanks and line ends are accepted after the closing boundary; any other
                // byte fails the answer.
                for (size_t i = 0; i < size; ++i)
                    if (!isBlankByte(data[i])) return fail(kRangeAnswerTooLong, "data after the closing boundary");
                size = 0;
                break;
            }
        }
    }
    return true;
}

// Tells only whether the answer ended where its framing says. Asked bytes that the host left out
// are not an error here, which lets fetchRanges() ask for them again.
Status RangeAnswerReader::finishFraming() const {
    if (failure_) return failure_;
    auto truncated = [](std::string detail) { return Error(kRangeAnswerTruncated, Error(std::move(detail))); };
    switch (mode_) {
        case Mode::Waiting:
            return truncated("no answer");
        case Mode::Single:
            if (remaining_ > 0)
                return truncated("range " + spanText(parts_.back().offset, parts_.back().end() - 1) + " ended after " +
                                 std::to_string(parts_.back().length - remaining_) + " of " +
                                 std::to_string(parts_.back().length) + " bytes");
            return std::nullopt;
        case Mode::Multipart:
            break;
    }
    if (state_ == State::Epilogue) return std::nullopt;
    // "--<boundary>--" as the body's last bytes, without a line end.
    if (state_ == State::AfterBoundary && startsWith(line_, "--")) return std::nullopt;
    if (state_ == State::Data)
        return truncated("part " + spanText(parts_.back().offset, parts_.back().end() - 1) + " ended after " +
                         std::to_string(parts_.back().length - remaining_) + " of " +
                         std::to_string(parts_.back().length) + " bytes");
    // Covers a body that ended in the preamble, in part headers or in an unfinished boundary.
    return truncated("no final boundary");
}

std::vector<ByteRange> RangeAnswerReader::missing() const {
    // Sorted as a copy, because the walk below needs offset order while parts_.back() must remain
    // the last part to arrive.
    std::vector<ByteRange> got = parts_;
    std::sort(got.begin(), got.end(), [](const ByteRange& a, const ByteRange& b) { return a.offset < b.offset; });
    // A part still open at the end holds only what arrived of it.
    if (remaining_ > 0 && !parts_.empty()) {
        const ByteRange& open = parts_.back();
        // Parts do not overlap, so the offset identifies the open one. A part 0-99 with 40 bytes
        // still due counts as 0-59.
        for (ByteRange& g : got)
            if (g.offset == open.offset) g.length -= remaining_;
    }
    std::vector<ByteRange> out;
    size_t gi = 0;
    for (const ByteRange& a : asked_) {
        int64_t pos = a.offset;
        while (gi < got.size() && got[gi].end() <= pos) ++gi;
        // j starts at gi without moving it, because one part may cover several asked ranges. With
        // 0-99 and 200-299 asked and 0-249 received, the first range has no gap and the second
        // yields 250-299.
        for (size_t j = gi; j < got.size() && got[j].offset < a.end(); ++j) {
            if (got[j].offset > pos) out.push_back({pos, got[j].offset - pos});
            pos = std::max(pos, got[j].end());
        }
        if (pos < a.end()) out.push_back({pos, a.end() - pos});
    }
    std::erase_if(out, [](const ByteRange& r) { return r.length <= 0; });
    return out;
}

// Adds completeness to the framing check: every asked byte must have reached the callback. The
// message gives the number of absent bytes and the first gap.
Status RangeAnswerReader::finish() const {
    if (auto e = finishFraming()) return e;
    if (deliveredBytes_ == askedBytes_) return std::nullopt;
    auto gaps = missing();
    std::string detail = "the answer left out " + std::to_string(askedBytes_ - deliveredBytes_) + " asked bytes";
    if (!gaps.empty()) detail += ", from " + spanText(gaps.front().offset, gaps.front().end() - 1);
    return Error(kRangeAnswerTruncated, Error(detail));
}

// Returns no error once each asked byte has been delivered; an empty list succeeds without a
// request. If a later request fails, the callback has already received the bytes of earlier ones.
Status fetchRanges(HttpClient& http, const std::string& url, std::vector<ByteRange> ranges,
                   const RangeBytesCallback& onBytes, const CancelToken& token, const RangeFetchOptions& options) {
    auto normalized = normalizeRanges(std::move(ranges));
    if (!normalized) return normalized.error();
    // Batches leave at the front and unserved ranges return there, so the queue stays sorted, as
    // the reader requires of each batch.
    std::deque<ByteRange> pending(normalized->begin(), normalized->end());
    const std::string context = "GET " + url;
    // A limit of zero is treated as one, and one range per request rules out batching from the
    // start.
    const size_t maxCount = std::max<size_t>(1, options.maxRangesPerRequest);
    bool oneAtATime = maxCount == 1;

    while (!pending.empty()) {
        std::vector<ByteRange> batch{pending.front()};
        pending.pop_front();
        size_t headerBytes = rangeHeaderValue(batch).size();
        while (!oneAtATime && !pending.empty() && batch.size() < maxCount) {
            // The 6 is the length of "bytes=", which only the first range needs. For 200-299 this
            // gives 1 + 13 - 6 = 8, the length of ",200-299". The first range is sent even if it
            // alone exceeds maxHeaderBytes.
            size_t more = 1 + rangeHeaderValue({pending.front()}).size() - 6;  // "," + "a-b"
            if (headerBytes + more > options.maxHeaderBytes) break;
            headerBytes += more;
            batch.push_back(pending.front());
            pending.pop_front();
        }

        HttpRequest request;
        request.url = url;
        request.headers = options.headers;
        request.headers.emplace_back("Range", rangeHeaderValue(batch));
        // Each request gets its own reader, since parts, counters and failure belong to a single
        // answer. batch is copied, because it may have to go back into the queue.
        RangeAnswerReader reader(batch, onBytes, options.fileSize, options.onBodyBytes);
        auto result = http.stream(request, token, reader);
        const bool several = batch.size() > 1;

        // Comes before the test of result because a refusal is also recorded as a failure and
        // would otherwise end the fetch. Nothing has been delivered at this point, so the full
        // batch goes back.
        if (several && reader.multiRangeRefused()) {
            oneAtATime = true;
            pending.insert(pending.begin(), batch.begin(), batch.end());
            continue;
        }
        if (!result) {
            // The reader's own verdict and a cancellation are in the error
            // already; otherwise the connection broke while bytes were due.
            if (reader.failed() || token.cancelled()) return result.error();
            return Error(kRangeAnswerTruncated, result.error());
        }
        if (auto e = reader.finishFraming()) return Error(context, *e);
        // Sound framing can still leave asked ranges out, so the gaps decide what happens next.
        auto gaps = reader.missing();
        if (gaps.empty()) continue;
        if (several && reader.singlePart()) {
            // One part for several ranges: the host serves the first range
            // (or a few) only, so the others go one at a time.
            oneAtATime = true;
            // Only the gaps return, so delivered bytes are not asked for again. From here on
            // batches hold one range, several is false, and neither retry path can be taken a
            // second time.
            pending.insert(pending.begin(), gaps.begin(), gaps.end());
            continue;
        }
        // Gaps remain and no retry applies, so finish() supplies the error that names them.
        if (auto e = reader.finish()) return Error(context, *e);
    }
    return std::nullopt;
}

}  // namespace core
