#include "game/delta/host_block_index.h"

#include <chrono>

#include "core/sha256.h"
#include "core/text.h"
#include "game/download.h"
#include "game/update_check.h"
#include "manifest/accepted_version.h"
#include "manifest/update_signature.h"

namespace game::delta {

namespace {

// Collects a 2xx body of at most `maxBytes`; stops the transfer at any
// other status or once the body would be longer.
class BoundedBody final : public core::HttpSink {
public:
    explicit BoundedBody(size_t maxBytes) : maxBytes_(maxBytes) {}

    bool onResponse(int status, const core::HttpHeaders&, int64_t contentLength) override {
        status_ = status;
        if (status < 200 || status >= 300) return false;
        return contentLength < 0 || static_cast<uint64_t>(contentLength) <= maxBytes_;
    }
    bool onData(const char* data, size_t size) override {
        if (size > maxBytes_ - body_.size()) return false;
        body_.append(data, size);
        return true;
    }

    int status() const { return status_; }
    std::string take() { return std::move(body_); }

private:
    size_t maxBytes_;
    int status_ = 0;
    std::string body_;
};

// The body of a 2xx answer; nothing for any other answer, a body longer
// than `maxBytes`, or a failure.
std::optional<std::string> fetchBody(const GameEnv& env, const std::string& url, const core::CancelToken& token,
                                     size_t maxBytes, bool& notFound) {
    core::HttpRequest request;
    request.url = url;
    request.headers = {{"User-Agent", kDownloadUserAgent}};
    request.acceptGzip = true;  // text read whole: block indexes compress several times over
    BoundedBody body(maxBytes);
    auto result = env.http->stream(request, core::CancelToken::childOf(token), body);
    notFound = body.status() == 404;
    if (!result) return std::nullopt;
    return body.take();
}

// A signature or a manifest: read whole, as the update check does.
constexpr size_t kMaxTextBytes = size_t{1} << 30;

std::optional<BlockIndex> decode(const std::optional<std::string>& bytes) {
    if (!bytes) return std::nullopt;
    auto index = decodeBlockIndex(*bytes);
    if (!index) return std::nullopt;
    return std::move(*index);
}

// The index whose hash the manifest signature covers.
std::optional<BlockIndex> fetchSignedIndex(const GameEnv& env, const std::string& host,
                                           const core::CancelToken& token, size_t maxBytes) {
    auto list = fetchUpdateList(*env.http, host, token);
    if (!list) return std::nullopt;
    bool notFound = false;
    auto signature = fetchBody(env, list->listUrl + ".sig", token, kMaxTextBytes, notFound);
    if (!signature) return std::nullopt;
    const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch()).count();
    const int64_t accepted = readAcceptedVersion(env.userDataDir() / "list.pak.version");
    auto checked = checkManifestSignatureWithIndex({env.updatePublicKey, now, accepted}, *signature, list->text);
    if (!checked || checked->blocksSha256.empty()) return std::nullopt;
    auto bytes = fetchBody(env, list->listUrl + kBlockIndexSuffix, token, maxBytes, notFound);
    if (!bytes) return std::nullopt;
    auto digest = core::Sha256::of(*bytes);
    if (!core::iequals(core::toHexUpper(digest.data(), digest.size()), checked->blocksSha256)) return std::nullopt;
    return decode(bytes);
}

}  // namespace

std::optional<BlockIndex> fetchHostBlockIndex(const GameEnv& env, const std::string& host,
                                              const core::CancelToken& token, size_t maxBytes) {
    if (!env.updatePublicKey.empty()) return fetchSignedIndex(env, host, token, maxBytes);
    for (const char* manifest : {"/list.pak", "/data/list.pak"}) {
        bool notFound = false;
        auto bytes = fetchBody(env, host + manifest + kBlockIndexSuffix, token, maxBytes, notFound);
        if (bytes) return decode(bytes);
        if (!notFound) break;
    }
    return std::nullopt;
}

}  // namespace game::delta
