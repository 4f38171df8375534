#pragma once
// The part-file download step every file transfer uses: the body of one GET
// streams into "<target>.part", which becomes the target only once the whole
// body is in. A transfer that fails on the network side or is cancelled
// deletes the part file; a failed disk write leaves it, as for any failed
// write. Byte progress goes to a callback at most every 200 ms, plus once
// when the last byte is in.
#include <cstdint>
#include <filesystem>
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
    // that verifies the file need not read it back.
    Sha256* digest = nullptr;
};

// Runs `download`. Errors: "download HTTP <status>" for a status of 400 or
// more, the file errors "<op> <path>: <reason>", the client's own error for a
// broken transfer; a cancelled transfer's error contains "context canceled".
Status downloadToPartFile(HttpClient& http, const PartFileDownload& download, const CancelToken& token);

// "1023 B", "1.00 KB", "1.50 MB", "1.00 GB": powers of 1024, two decimals.
std::string fmtBytes(int64_t n);

}  // namespace core
