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

// The body of a 2xx answer; nothing for any other answer or failure.
std::optional<std::string> fetchBody(const GameEnv& env, const std::string& url, const core::CancelToken& token,
                                     bool& notFound) {
    core::HttpRequest request;
    request.url = url;
    request.headers = {{"User-Agent", kDownloadUserAgent}};
    auto response = env.http->send(request, core::CancelToken::childOf(token));
    notFound = response && response->status == 404;
    if (!response || response->status < 200 || response->status >= 300) return std::nullopt;
    return std::move(response->body);
}

std::optional<BlockIndex> decode(const std::optional<std::string>& bytes) {
    if (!bytes) return std::nullopt;
    auto index = decodeBlockIndex(*bytes);
    if (!index) return std::nullopt;
    return std::move(*index);
}

// The index whose hash the manifest signature covers.
std::optional<BlockIndex> fetchSignedIndex(const GameEnv& env, const std::string& host,
                                           const core::CancelToken& token) {
    auto list = fetchUpdateList(*env.http, host);
    if (!list) return std::nullopt;
    bool notFound = false;
    auto signature = fetchBody(env, list->listUrl + ".sig", token, notFound);
    if (!signature) return std::nullopt;
    const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch()).count();
    const int64_t accepted = readAcceptedVersion(env.userDataDir() / "list.pak.version");
    auto checked = checkManifestSignatureWithIndex({env.updatePublicKey, now, accepted}, *signature, list->text);
    if (!checked || checked->blocksSha256.empty()) return std::nullopt;
    auto bytes = fetchBody(env, list->listUrl + kBlockIndexSuffix, token, notFound);
    if (!bytes) return std::nullopt;
    auto digest = core::Sha256::of(*bytes);
    if (!core::iequals(core::toHexUpper(digest.data(), digest.size()), checked->blocksSha256)) return std::nullopt;
    return decode(bytes);
}

}  // namespace

std::optional<BlockIndex> fetchHostBlockIndex(const GameEnv& env, const std::string& host,
                                              const core::CancelToken& token) {
    if (!env.updatePublicKey.empty()) return fetchSignedIndex(env, host, token);
    for (const char* manifest : {"/list.pak", "/data/list.pak"}) {
        bool notFound = false;
        auto bytes = fetchBody(env, host + manifest + kBlockIndexSuffix, token, notFound);
        if (bytes) return decode(bytes);
        if (!notFound) break;
    }
    return std::nullopt;
}

}  // namespace game::delta
