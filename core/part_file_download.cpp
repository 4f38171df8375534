#include "core/part_file_download.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>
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

// A non-negative decimal number that is the whole of `s`.
std::optional<int64_t> parseCount(std::string_view s) {
    s = trimView(s);
    int64_t n = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    if (ec != std::errc() || end != s.data() + s.size() || n < 0) return std::nullopt;
    return n;
}

// What a resumable part file holds: the answer it came from.
struct ResumeNote {
    std::string key;
    std::string validator;  // "etag <value>" or "date <value>"
    int64_t length = -1;
};

std::optional<ResumeNote> readNote(const fs::path& path) {
    FILE* f = core::openFile(path, "rb");
    if (!f) return std::nullopt;
    std::string text;
    char buf[1024];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0 && text.size() < 16384;) text.append(buf, n);
    std::fclose(f);
    auto lines = split(text, '\n');
    if (lines.size() < 3) return std::nullopt;
    ResumeNote note{lines[0], lines[1], -1};
    note.length = parseCount(lines[2]).value_or(-1);
    if (note.length <= 0 || note.validator.empty()) return std::nullopt;
    return note;
}

bool writeNote(const fs::path& path, const ResumeNote& note) {
    FILE* f = core::openFile(path, "wb");
    if (!f) return false;
    std::string text = note.key + "\n" + note.validator + "\n" + std::to_string(note.length) + "\n";
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

// The validator If-Range may carry: a strong ETag, else the date.
std::string validatorOf(const HttpHeaders& headers) {
    std::string etag, date;
    for (const auto& [name, value] : headers) {
        if (iequals(name, "ETag")) etag = trim(value);
        if (iequals(name, "Last-Modified")) date = trim(value);
    }
    if (!etag.empty() && !startsWith(etag, "W/")) return "etag " + etag;
    if (!date.empty()) return "date " + date;
    return {};
}

// "bytes <first>-<last>/<length>": first and length, or nothing.
std::optional<std::pair<int64_t, int64_t>> contentRange(const HttpHeaders& headers) {
    for (const auto& [name, value] : headers) {
        if (!iequals(name, "Content-Range")) continue;
        std::string v = trim(value);
        if (!startsWith(v, "bytes ")) return std::nullopt;
        size_t dash = v.find('-'), slash = v.find('/');
        if (dash == std::string::npos || slash == std::string::npos || slash < dash) return std::nullopt;
        auto first = parseCount(v.substr(6, dash - 6));
        auto length = parseCount(v.substr(slash + 1));
        if (!first || !length) return std::nullopt;
        return std::make_pair(*first, *length);
    }
    return std::nullopt;
}

// Where one request of a call starts: the part file to go on from, if any.
struct Continuation {
    int64_t offset = 0;
    ResumeNote note;
};

// Streams the body into "<target>.part" through one reusable buffer.
class PartFileSink : public HttpSink {
public:
    PartFileSink(const PartFileDownload& download, std::optional<Continuation> from)
        : d_(download), from_(std::move(from)) {
        part_ = d_.target;
        part_ += ".part";
    }
    ~PartFileSink() override { closePart(); }

    bool onResponse(int status, const HttpHeaders& headers, int64_t contentLength) override {
        if (from_ && status == 416) return restart();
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
        int64_t length = contentLength;
        if (from_ && status == 206) {
            // Only the rest of the very file the part holds is taken.
            auto range = contentRange(headers);
            if (!range || range->first != from_->offset || range->second != from_->note.length) return restart();
            length = range->second;
            received_ = from_->offset;
            file_ = core::openFile(part_, "ab");
        } else {
            // A whole answer: the part file starts again from byte 0.
            from_.reset();
            file_ = core::openFile(part_, "wb");
        }
        if (!file_) return fail(fileErrorFromErrno("open", part_));
        std::setvbuf(file_, nullptr, _IONBF, 0);
        if (d_.resume) noteAnswer(headers, length);
        total_ = d_.size > 0 ? d_.size : length;
        // A small file takes a buffer of its own size: a whole-size buffer
        // per file would cost a mapping of fresh pages each time.
        buffer_.reserve(contentLength >= 0 && contentLength < int64_t(kBufferSize) ? size_t(contentLength)
                                                                                   : kBufferSize);
        if (d_.onStart) d_.onStart(received_);
        lastReport_ = std::chrono::steady_clock::now();
        started_ = true;
        return true;
    }

    bool onData(const char* data, size_t size) override {
        if (size == 0) return true;
        // A resumable transfer may start again within the call: its hash is
        // taken from the finished part file instead.
        if (d_.digest && !d_.resume) d_.digest->update(data, size);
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
    // The answer did not continue the part file: the call starts again from
    // byte 0.
    bool wantsRestart() const { return restart_; }
    // Bytes in the part file, counting those it was resumed from.
    int64_t received() const { return received_; }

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
        if (d_.digest && d_.resume && !digestPart()) return *error_;
        std::error_code ec;
        fs::rename(part_, d_.target, ec);
        if (ec) return fileError("rename", part_, ec);
        if (d_.resume) fs::remove(resumeNotePath(d_.target), ec);
        return std::nullopt;
    }

    // After a failed transfer: the partial file goes, unless a disk write
    // failed or it can be resumed (then what arrived is written first).
    void discard() {
        if (resumable_ && !keepPart_ && !error_) {
            if (flush()) {
                closePart();
                return;
            }
            keepPart_ = true;
        }
        closePart();
        std::error_code ec;
        if (resumable_ || keepPart_) fs::remove(resumeNotePath(d_.target), ec);
        if (!started_ || keepPart_) return;
        fs::remove(part_, ec);
    }

private:
    bool fail(Error e) {
        error_ = std::move(e);
        return false;
    }

    bool restart() {
        restart_ = true;
        return fail(Error("download: the host no longer answers the rest of the file"));
    }

    // The hash of the whole part file, however many answers filled it.
    bool digestPart() {
        FILE* f = core::openFile(part_, "rb");
        if (!f) return fail(fileErrorFromErrno("open", part_));
        std::vector<char> buf(kBufferSize);
        int64_t read = 0;
        for (size_t n; (n = std::fread(buf.data(), 1, buf.size(), f)) > 0; read += int64_t(n))
            d_.digest->update(buf.data(), n);
        std::fclose(f);
        if (read != received_) return fail(fileErrorFromErrno("read", part_));
        return true;
    }

    // Writes (or keeps) the note that lets a later call go on from here.
    void noteAnswer(const HttpHeaders& headers, int64_t length) {
        if (from_) {
            resumable_ = true;
            return;
        }
        ResumeNote note{d_.resume->key, validatorOf(headers), length};
        const fs::path path = resumeNotePath(d_.target);
        std::error_code ec;
        if (note.validator.empty() || note.length <= 0 || note.key.find('\n') != std::string::npos) {
            fs::remove(path, ec);
            return;
        }
        resumable_ = writeNote(path, note);
    }

    bool flush() {
        if (buffer_.empty()) return true;
        if (!file_) return false;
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
    std::optional<Continuation> from_;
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
    bool resumable_ = false;
    bool restart_ = false;
};

// The part file a call may go on from: its note names the same key, and it
// holds some but not all of the noted length.
std::optional<Continuation> continuation(const PartFileDownload& d) {
    if (!d.resume) return std::nullopt;
    fs::path part = d.target;
    part += ".part";
    const fs::path notePath = resumeNotePath(d.target);
    auto note = readNote(notePath);
    std::error_code ec;
    const auto size = fs::file_size(part, ec);
    if (!note || note->key != d.resume->key || ec || size == 0 || int64_t(size) >= note->length) {
        fs::remove(notePath, ec);
        return std::nullopt;
    }
    return Continuation{int64_t(size), *note};
}

// Waits `delay`, or less when `token` is cancelled.
void pause(std::chrono::milliseconds delay, const CancelToken& token) {
    const auto until = std::chrono::steady_clock::now() + delay;
    while (!token.cancelled() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

}  // namespace

fs::path resumeNotePath(const fs::path& target) {
    fs::path p = target;
    p += ".part.resume";
    return p;
}

Status downloadToPartFile(HttpClient& http, const PartFileDownload& download, const CancelToken& token) {
    int retried = 0;
    bool restarted = false;
    for (;;) {
        auto from = continuation(download);
        HttpRequest request = download.request;
        if (from) {
            request.headers.emplace_back("Range", "bytes=" + std::to_string(from->offset) + "-");
            request.headers.emplace_back("If-Range", from->note.validator.substr(5));
        }
        PartFileSink sink(download, from);
        auto result = http.stream(request, token, sink);
        if (result) {
            if (auto err = sink.finish()) {
                sink.discard();
                return err;
            }
            return std::nullopt;
        }
        if (sink.wantsRestart() && !restarted) {
            // The part file is of another version: from byte 0, once.
            restarted = true;
            std::error_code ec;
            fs::path part = download.target;
            part += ".part";
            fs::remove(part, ec);
            fs::remove(resumeNotePath(download.target), ec);
            continue;
        }
        sink.discard();
        if (sink.ownError()) return *sink.ownError();
        Error err = result.error();
        // Callers recognise a stop by this text, whatever the client said.
        if (token.cancelled()) {
            if (err.text().find(kCanceledText) == std::string::npos) err = Error(err.text(), Error(kCanceledText));
            return err;
        }
        // A connection that brought bytes before it dropped starts the count
        // of retries again: only drops in a row make the attempt fail.
        if (sink.received() > (from ? from->offset : 0)) retried = 0;
        if (!download.resume || retried >= download.resume->retries) return err;
        // A dropped connection: asked again after a pause, from where the
        // part file ends when it can be resumed.
        pause(download.resume->backoff * (1 << retried), token);
        ++retried;
        if (token.cancelled()) return Error(err.text(), Error(kCanceledText));
    }
}

}  // namespace core
