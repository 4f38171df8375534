/*
 * Answers a request for a stored file, whole or in part, streaming it from disk. serveUpload maps
 * the request path to a regular file, sets validators from its modification time and size, and
 * lets selectRanges choose the bytes unless If-Range names another version. The choice becomes a
 * list of pieces, file spans with literal text between them where needed, which streamPieces hands
 * to cpp-httplib as one body of known length. The size is read once at the start, so ranges,
 * headers and body length agree with each other.
 */
#include "server/media/upload_serving.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "core/text.h"
#include "server/auth/password.h"
#include "server/media/range_request.h"

namespace media {

namespace {

// The most file data read into memory for one call of the content provider.
constexpr size_t kReadPiece = 256 * 1024;

// Looks up the lower-cased extension, without its dot, in a fixed table. Only the last extension
// counts, so "a.tar.gz" is gzip. A missing or unlisted one gives the generic binary type.
std::string contentTypeOf(const std::string& path) {
    static const std::pair<const char*, const char*> kTypes[] = {
        {"css", "text/css"},         {"csv", "text/csv"},          {"htm", "text/html"},
        {"html", "text/html"},       {"js", "text/javascript"},    {"mjs", "text/javascript"},
        {"txt", "text/plain"},       {"json", "application/json"}, {"xml", "application/xml"},
        {"png", "image/png"},        {"jpg", "image/jpeg"},        {"jpeg", "image/jpeg"},
        {"gif", "image/gif"},        {"webp", "image/webp"},       {"svg", "image/svg+xml"},
        {"ico", "image/x-icon"},     {"bmp", "image/bmp"},         {"avif", "image/avif"},
        {"mp4", "video/mp4"},        {"webm", "video/webm"},       {"mp3", "audio/mpeg"},
        {"wav", "audio/wave"},       {"woff", "font/woff"},        {"woff2", "font/woff2"},
        {"ttf", "font/ttf"},         {"otf", "font/otf"},          {"pdf", "application/pdf"},
        {"zip", "application/zip"},  {"7z", "application/x-7z-compressed"},
        {"gz", "application/gzip"},  {"tar", "application/x-tar"}, {"wasm", "application/wasm"},
    };
    std::string ext = std::filesystem::path(path).extension().string();
    if (!ext.empty()) ext = core::toLower(ext.substr(1));
    for (const auto& [e, type] : kTypes)
        if (ext == e) return type;
    return "application/octet-stream";
}

// "Tue, 15 Dec 2026 10:38:59 GMT", whatever the process locale.
std::string httpDate(time_t t) {
    static const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm tm{};
    // gmtime_r fills the caller's own struct, whereas gmtime shares a static one between threads.
    gmtime_r(&t, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[tm.tm_wday], tm.tm_mday,
                  kMonths[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

// The last position in Content-Range is inclusive, hence the - 1: offset 900 and length 100 of
// 1000 bytes give "bytes 900-999/1000".
std::string rangeText(const core::ByteRange& r, int64_t size) {
    return "bytes " + std::to_string(r.offset) + "-" + std::to_string(r.end() - 1) + "/" + std::to_string(size);
}

// A body made of literal texts and spans of the file, written in order.
struct Piece {
    std::string text;  // written when `length` is 0
    int64_t offset = 0;
    // Zero marks a text piece, so a file span must hold at least one byte. serveUpload answers an
    // empty file separately, and selectRanges drops empty ranges.
    int64_t length = 0;
    int64_t size() const { return length > 0 ? length : static_cast<int64_t>(text.size()); }
};

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

// Streams `pieces` as the response body; a file that shrinks or fails to read
// mid-answer ends the connection (the client sees a short body).
void streamPieces(httplib::Response& res, const std::string& path, std::vector<Piece> pieces, const std::string& type) {
    // Becomes the declared body length, so it has to count the literal texts as well as the file
    // spans.
    int64_t total = 0;
    for (const Piece& p : pieces) total += p.size();
    // Shared because the library keeps the provider in a std::function, which needs copyable
    // captures. The file stays open until the last copy of the provider is gone.
    auto file = std::shared_ptr<FILE>(std::fopen(path.c_str(), "rb"), FileCloser());
    res.set_content_provider(
        static_cast<size_t>(total), type,
        [file, pieces = std::move(pieces)](size_t offset, size_t, httplib::DataSink& sink) {
            if (!file) return false;
            // The library calls again with the body offset reached so far, and each call sends one
            // chunk. With a 60-byte text and then a 100-byte span, offset 70 skips the text and
            // continues at byte 10 of the span.
            int64_t at = static_cast<int64_t>(offset);
            for (const Piece& p : pieces) {
                if (at >= p.size()) {
                    at -= p.size();
                    continue;
                }
                if (p.length == 0) return sink.write(p.text.data() + at, p.text.size() - static_cast<size_t>(at));
                size_t want = static_cast<size_t>(std::min<int64_t>(p.length - at, kReadPiece));
                std::string buf(want, '\0');
                // Seeks on every call, because spans may come in any order and may overlap, so the
                // previous read position says nothing about the next one.
                if (fseeko(file.get(), static_cast<off_t>(p.offset + at), SEEK_SET) != 0) return false;
                // A short read is fine: only `got` bytes are written, and the next call resumes
                // after them.
                size_t got = std::fread(buf.data(), 1, want, file.get());
                if (got == 0) return false;
                return sink.write(buf.data(), got);
            }
            return false;
        });
}

}  // namespace

void serveUpload(const UploadStore& store, const httplib::Request& req, httplib::Response& res) {
    // cpp-httplib would cut this answer again by the ranges it parsed itself
    // (wrongly for a streamed body); the ranges are answered here instead.
    // The request is the server's own non-const object.
    const_cast<httplib::Request&>(req).ranges.clear();

    auto local = store.localPathOf(req.path);
    struct stat st {};
    // A path the store does not map, a missing file and anything that is not a regular file, such
    // as a directory, all get the same 404.
    if (!local || ::stat(local->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        res.status = 404;
        return;
    }
    const std::string path = local->string();
    const int64_t size = static_cast<int64_t>(st.st_size);
    const std::string type = contentTypeOf(path);
    // The form nginx uses: modification time and size in hex.
    char tag[48];
    // The quotes are part of the tag, since If-Range is compared with the whole text below. A size
    // of 1000 makes the tag end in -3e8".
    std::snprintf(tag, sizeof tag, "\"%llx-%llx\"", static_cast<unsigned long long>(st.st_mtime),
                  static_cast<unsigned long long>(size));
    const std::string etag = tag;
    const std::string lastModified = httpDate(st.st_mtime);
    res.set_header("Accept-Ranges", "bytes");
    res.set_header("ETag", etag);
    res.set_header("Last-Modified", lastModified);

    // Starts as Whole, so a request without Range, or with an If-Range that does not match, gets
    // the full file with status 200.
    RangeSelection selection;
    if (req.has_header("Range")) {
        std::string ifRange = core::trim(req.get_header_value("If-Range"));
        // An exact text match with either validator. A client resuming an older copy thus gets the
        // whole current file instead of joining bytes of two versions.
        bool sameVersion = ifRange.empty() || ifRange == etag || ifRange == lastModified;
        if (sameVersion) selection = selectRanges(req.get_header_value("Range"), size);
    }

    switch (selection.kind) {
        case RangeSelection::Kind::Whole:
            res.status = 200;
            // A span of length 0 would be taken for a text piece, so an empty file is answered
            // without streaming.
            if (size == 0) {
                res.set_content("", type);
                return;
            }
            streamPieces(res, path, {Piece{"", 0, size}}, type);
            return;
        case RangeSelection::Kind::NotSatisfiable:
            res.status = 416;
            // The "*" form names no range but tells the client the current size, so it can ask
            // again within bounds.
            res.set_header("Content-Range", "bytes */" + std::to_string(size));
            return;
        case RangeSelection::Kind::Partial:
            break;
    }
    res.status = 206;
    // A single range is sent as plain bytes under the file's own type; only several ranges need
    // the multipart form.
    if (selection.ranges.size() == 1) {
        const core::ByteRange& r = selection.ranges.front();
        res.set_header("Content-Range", rangeText(r, size));
        streamPieces(res, path, {Piece{"", r.offset, r.length}}, type);
        return;
    }
    // Separates the parts, so it must not occur in the file's bytes; a fixed text could turn up
    // there and end a part early.
    const std::string boundary = auth::randomHex(12);
    std::vector<Piece> pieces;
    for (const core::ByteRange& r : selection.ranges) {
        // Each range adds two pieces: the delimiter with the part's headers, then the file span.
        // The leading line break belongs to the delimiter, not to the bytes before it.
        // Content-Range stands in each part, so the response itself carries none.
        pieces.push_back({"\r\n--" + boundary + "\r\nContent-Type: " + type + "\r\nContent-Range: " + rangeText(r, size) +
                          "\r\n\r\n"});
        pieces.push_back({"", r.offset, r.length});
    }
    // The two dashes after the boundary mark the end of the last part.
    pieces.push_back({"\r\n--" + boundary + "--\r\n"});
    streamPieces(res, path, std::move(pieces), "multipart/byteranges; boundary=" + boundary);
}

}  // namespace media
