#pragma once
// Byte-range downloads: the Range header for a set of ranges, a streaming
// reader for the 206 answer (one part with Content-Range, or a
// multipart/byteranges body whose parts may come in any order) and a fetch
// helper that asks for many ranges per request.
//
// Ranges are normalised here, so callers may pass block lists as they come:
// sorted by offset, empty ones dropped, overlapping and adjacent ones merged
// into one.
//
// The reader hands the asked bytes to a callback as they arrive, with their
// offset in the file; it never buffers a part. Every part is checked against
// the ranges asked for. A part may span several asked ranges and the gap
// between them (servers may coalesce nearby ranges); the gap bytes are
// dropped, but a part must begin and end on asked bytes, and no byte may come
// twice.
//
// Failures are errors whose chain holds exactly one of the kinds below (test
// with Error::has), wrapped around a detail: "<kind>: <detail>".
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/cancel.h"
#include "core/error.h"
#include "core/http_client.h"

namespace core {

struct ByteRange {
    int64_t offset = 0;
    int64_t length = 0;
    // One past the last byte.
    int64_t end() const { return offset + length; }
    bool operator==(const ByteRange&) const = default;
};

// A 200 (the whole file) or another 2xx where a 206 was due.
inline constexpr const char* kRangesNotServed = "host does not serve byte ranges";
// A 416: the ranges lie beyond the file the host has.
inline constexpr const char* kRangeNotSatisfiable = "range not satisfiable";
// A 206 or a part without a Content-Range, or one that does not parse.
inline constexpr const char* kBadContentRange = "missing or malformed Content-Range";
// A part that begins or ends outside the asked ranges, or repeats bytes.
inline constexpr const char* kRangeNotAsked = "range answer outside the ranges asked for";
// The answer ended early: inside a part, before the final boundary, or
// without some of the asked bytes.
inline constexpr const char* kRangeAnswerTruncated = "range answer truncated";
// More bytes than a part's Content-Range or the Content-Length announced.
inline constexpr const char* kRangeAnswerTooLong = "range answer longer than announced";
// A multipart body that breaks its own framing (no boundary, bad header line).
inline constexpr const char* kBadMultipart = "malformed multipart/byteranges answer";

// Sorts, drops empty ranges and merges overlapping or adjacent ones. Fails
// for a negative offset or length, or an end past the largest 64-bit offset.
Result<std::vector<ByteRange>> normalizeRanges(std::vector<ByteRange> ranges);

// "bytes=0-99,200-299" for normalised, non-empty `ranges`.
std::string rangeHeaderValue(const std::vector<ByteRange>& ranges);

// Receives asked bytes in arrival order; an error stops the transfer and
// becomes the fetch's error.
using RangeBytesCallback = std::function<Status(int64_t offset, std::string_view bytes)>;

// Reads one answer to a Range request, as the sink of HttpClient::stream.
class RangeAnswerReader : public HttpSink {
public:
    // `asked` as normalizeRanges answers it. `fileSize` of 0 or more is the
    // size the host's file must have (the total in every Content-Range).
    // `onBodyBytes` (may be empty) sees every body byte that arrives, framing
    // and coalesced gaps included: the bytes that travel.
    RangeAnswerReader(std::vector<ByteRange> asked, RangeBytesCallback onBytes, int64_t fileSize = -1,
                      std::function<void(size_t)> onBodyBytes = {});

    bool onResponse(int status, const HttpHeaders& headers, int64_t contentLength) override;
    bool onData(const char* data, size_t size) override;
    Error abortError() const override;

    // After a transfer that ended without a transport error: the answer ended
    // where its framing says, and it held every asked byte.
    Status finish() const;
    // The framing check of finish() alone.
    Status finishFraming() const;
    // The asked bytes that have not arrived, as ranges.
    std::vector<ByteRange> missing() const;

    // True when a request for several ranges was answered with the whole
    // file, or with a single part that is not made of asked bytes: the host
    // does not do multi-range requests, but may still do one range at a time.
    bool multiRangeRefused() const { return multiRangeRefused_; }
    // True when the 206 was a single part rather than multipart/byteranges.
    bool singlePart() const { return mode_ == Mode::Single; }
    // True once the reader refused the answer (its error is abortError()).
    bool failed() const { return failure_.has_value(); }

private:
    enum class Mode { Waiting, Single, Multipart };
    enum class State { Preamble, Headers, Data, Delimiter, AfterBoundary, Epilogue };

    bool fail(const char* kind, std::string detail);
    bool beginPart(std::string_view contentRange);
    bool deliver(const char* data, size_t size);
    bool feedMultipart(const char* data, size_t size);
    bool takeLine(const char*& data, size_t& size, bool& complete);
    bool preambleLine(std::string_view line);
    bool headerLine(std::string_view line);
    bool boundaryLine(std::string_view line);

    std::vector<ByteRange> asked_;
    RangeBytesCallback onBytes_;
    int64_t fileSize_;
    std::function<void(size_t)> onBodyBytes_;
    int64_t askedBytes_ = 0;
    int64_t deliveredBytes_ = 0;
    std::vector<ByteRange> parts_;  // every part begun, in arrival order
    Status failure_;
    bool multiRangeRefused_ = false;

    Mode mode_ = Mode::Waiting;
    State state_ = State::Preamble;
    std::string boundary_;
    std::string delimiter_;  // "\r\n--" + boundary
    size_t matched_ = 0;     // bytes of `delimiter_` seen after a part's data
    std::string line_;       // a header or boundary line being collected
    size_t preambleBytes_ = 0;
    std::string partRange_;  // the current part's Content-Range value
    bool partHasRange_ = false;
    int64_t position_ = 0;   // file offset of the next data byte
    int64_t remaining_ = 0;  // data bytes left in the current part
};

struct RangeFetchOptions {
    // At most this many ranges per request, and a Range header value of at
    // most this many bytes (a request always carries at least one range).
    size_t maxRangesPerRequest = 64;
    size_t maxHeaderBytes = 4000;
    // See RangeAnswerReader.
    int64_t fileSize = -1;
    std::function<void(size_t)> onBodyBytes{};
    HttpHeaders headers{};  // sent with every request, besides Range
};

// Fetches `ranges` of `url` with as few requests as the bounds allow, handing
// the bytes to `onBytes`. When the host answers a multi-range request with
// the whole file (stopped at once), with one part not made of asked bytes, or
// with one part that holds only some of the asked ranges, the rest go one
// range per request. A host that answers a single range with 200 fails with
// kRangesNotServed. A cancelled fetch's error contains "context canceled".
Status fetchRanges(HttpClient& http, const std::string& url, std::vector<ByteRange> ranges,
                   const RangeBytesCallback& onBytes, const CancelToken& token, const RangeFetchOptions& options = {});

}  // namespace core
