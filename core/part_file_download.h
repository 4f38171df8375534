#pragma once
// The part-file download step every file transfer uses: the body of one GET
// streams into "<target>.part", which becomes the target only once the whole
// body is in. A transfer that fails on the network side or is cancelled
// deletes the part file; a failed disk write leaves it, as for any failed
// write. Byte progress goes to a callback at most every 200 ms, plus once
// when the last byte is in.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <functional>
#include <string>

#include "core/cancel.h"
#include "core/error.h"
#include "core/http_client.h"

namespace core {

class Sha256;

// Bytes written so far and the total (-1 when neither the caller nor the
// server gave one).
using ByteProgress = std::function<void(int64_t received, int64_t total)>;

// Resuming: a transfer that drops or is stopped keeps "<target>.part" and a
// note beside it ("<target>.part.resume": the key, the validator and the
// length of the first answer). The next call with the same key asks only for
// the rest, with Range and If-Range on that validator (the ETag when strong,
// else Last-Modified). An answer of 200 (the file changed), a Content-Range
// that does not continue the part file, a length that differs or a 416 start
// again from byte 0. An answer without a validator or a length cannot be
// resumed and behaves as without this option. Within one call, a transfer
// that drops is asked again (from where it stopped) up to `retries` times,
// waiting `backoff`, then twice as long each time.
struct ResumeOptions {
    // What the part file is a part of; a different key starts from byte 0.
    std::string key;
    int retries = 3;
    std::chrono::milliseconds backoff{500};
};

struct PartFileDownload {
    HttpRequest request{};
    std::filesystem::path target{};
    // The total to report when positive; else the announced length.
    int64_t size = -1;
    // When not empty, an answer whose Content-Type is text/html fails with
    // this text (a page where a file was expected).
    std::string htmlAnswerError{};
    ByteProgress progress{};
    // When set, every body byte goes into it as it is written, so a caller
    // that verifies the file need not read it back (with resume, which may
    // start over within a call, the finished part file is read once).
    Sha256* digest = nullptr;
    // Off (the default): every call starts from byte 0 and a broken transfer
    // deletes its part file.
    std::optional<ResumeOptions> resume{};
    // When set, told where each answer's body starts in the file: 0, or the
    // size of the part file a resumed transfer goes on from.
    std::function<void(int64_t offset)> onStart{};
};

// The note that makes "<part>" resumable.
std::filesystem::path resumeNotePath(const std::filesystem::path& target);

// Runs `download`. Errors: "download HTTP <status>" for a status of 400 or
// more, the file errors "<op> <path>: <reason>", the client's own error for a
// broken transfer; a cancelled transfer's error contains "context canceled".
Status downloadToPartFile(HttpClient& http, const PartFileDownload& download, const CancelToken& token);

// "1023 B", "1.00 KB", "1.50 MB", "1.00 GB": powers of 1024, two decimals.
std::string fmtBytes(int64_t n);

}  // namespace core
