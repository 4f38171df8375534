#include "core/part_file_download.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

#include "core/file_error.h"
#include "core/file_open.h"
#include "core/sha256.h"
#include "core/text.h"

namespace fs = std::filesystem;

namespace core {

std::string fmtBytes(int64_t n) {
    char buf[64];
    if (n < 1024) {
        std::snprintf(buf, sizeof buf, "%lld B", static_cast<long long>(n));
    } else if (n < 1048576) {
        std::snprintf(buf, sizeof buf, "%.2f KB", double(n) / 1024.0);
    } else if (n < 1073741824) {
        std::snprintf(buf, sizeof buf, "%.2f MB", double(n) / (1024.0 * 1024.0));
    } else {
        std::snprintf(buf, sizeof buf, "%.2f GB", double(n) / (1024.0 * 1024.0 * 1024.0));
    }
    return buf;
}

namespace {

constexpr size_t kBufferSize = 128 * 1024;
constexpr auto kReportEvery = std::chrono::milliseconds(200);

// Streams the body into "<target>.part" through one reusable buffer.
class PartFileSink : public HttpSink {
public:
    explicit PartFileSink(const PartFileDownload& download) : d_(download) {
        part_ = d_.target;
        part_ += ".part";
    }
    ~PartFileSink() override { closePart(); }

    bool onResponse(int status, const HttpHeaders& headers, int64_t contentLength) override {
        if (status >= 400) return fail(Error("download HTTP " + std::to_string(status)));
        if (!d_.htmlAnswerError.empty())
            for (const auto& [name, value] : headers)
                if (iequals(name, "Content-Type") && toLower(value).find("text/html") != std::string::npos)
                    return fail(Error(d_.htmlAnswerError));
        std::error_code ec;
        if (d_.target.has_parent_path()) {
            fs::create_directories(d_.target.parent_path(), ec);
            if (ec) return fail(fileError("mkdir", d_.target.parent_path(), ec));
        }
        file_ = core::openFile(part_, "wb");
        if (!file_) return fail(fileErrorFromErrno("open", part_));
        std::setvbuf(file_, nullptr, _IONBF, 0);
        total_ = d_.size > 0 ? d_.size : contentLength;
        // A small file takes a buffer of its own size: a whole-size buffer
        // per file would cost a mapping of fresh pages each time.
        buffer_.reserve(contentLength >= 0 && contentLength < int64_t(kBufferSize) ? size_t(contentLength)
                                                                                   : kBufferSize);
        lastReport_ = std::chrono::steady_clock::now();
        started_ = true;
        return true;
    }

    bool onData(const char* data, size_t size) override {
        if (size == 0) return true;
        if (d_.digest) d_.digest->update(data, size);
        for (size_t done = 0; done < size;) {
            size_t n = std::min(size - done, kBufferSize - buffer_.size());
            buffer_.insert(buffer_.end(), data + done, data + done + n);
            done += n;
            if (buffer_.size() == kBufferSize && !flush()) {
                keepPart_ = true;
                return false;
            }
        }
        received_ += static_cast<int64_t>(size);
        if (std::chrono::steady_clock::now() - lastReport_ > kReportEvery || received_ == total_) report();
        return true;
    }

    Error abortError() const override { return error_ ? *error_ : Error("transfer aborted"); }
    // The sink's own reason for stopping (a refused answer, a failed write),
    // which is the step's error exactly as worded.
    const std::optional<Error>& ownError() const { return error_; }

    // After the body ended normally: the data goes to disk and "<target>.part"
    // becomes the target.
    Status finish() {
        if (!started_) return Error("download: no response");
        if (!flush()) {
            keepPart_ = true;
            return *error_;
        }
        if (lastReported_ != received_) report();
        FILE* f = file_;
        file_ = nullptr;
        if (std::fclose(f) != 0) {
            keepPart_ = true;
            return fileErrorFromErrno("close", part_);
        }
        std::error_code ec;
        fs::rename(part_, d_.target, ec);
        if (ec) return fileError("rename", part_, ec);
        return std::nullopt;
    }

    // After a failed transfer: the partial file goes, unless a disk write
    // failed.
    void discard() {
        closePart();
        if (!started_ || keepPart_) return;
        std::error_code ec;
        fs::remove(part_, ec);
    }

private:
    bool fail(Error e) {
        error_ = std::move(e);
        return false;
    }

    bool flush() {
        if (buffer_.empty()) return true;
        size_t n = std::fwrite(buffer_.data(), 1, buffer_.size(), file_);
        if (n != buffer_.size()) return fail(fileErrorFromErrno("write", part_));
        buffer_.clear();
        return true;
    }

    void report() {
        lastReported_ = received_;
        lastReport_ = std::chrono::steady_clock::now();
        if (d_.progress) d_.progress(received_, total_);
    }

    void closePart() {
        if (file_) std::fclose(file_);
        file_ = nullptr;
    }

    const PartFileDownload& d_;
    fs::path part_;
    FILE* file_ = nullptr;
    std::vector<char> buffer_;
    std::optional<Error> error_;
    int64_t total_ = -1;
    int64_t received_ = 0;
    int64_t lastReported_ = -1;
    std::chrono::steady_clock::time_point lastReport_;
    bool started_ = false;
    bool keepPart_ = false;
};

}  // namespace

Status downloadToPartFile(HttpClient& http, const PartFileDownload& download, const CancelToken& token) {
    PartFileSink sink(download);
    auto result = http.stream(download.request, token, sink);
    if (!result) {
        sink.discard();
        if (sink.ownError()) return *sink.ownError();
        Error err = result.error();
        // Callers recognise a stop by this text, whatever the client said.
        if (token.cancelled() && err.text().find(kCanceledText) == std::string::npos)
            err = Error(err.text(), Error(kCanceledText));
        return err;
    }
    if (auto err = sink.finish()) {
        sink.discard();
        return err;
    }
    return std::nullopt;
}

}  // namespace core
