/*
 * Builds the update manifest of a client folder and turns the result into a JSON answer. Both
 * paths from the caller go through clientManifestPath, the source first because the default output
 * lies inside it. writeUpdateManifest does the work, and failures become an answer with ok and
 * success set to false instead of an error value.
 */
#include "game/manifest_create.h"

#include "core/path_text.h"
#include "core/text.h"
#include "game/client_location.h"
#include "manifest/manifest_writer.h"

namespace fs = std::filesystem;

namespace game {

core::Result<fs::path> clientManifestPath(std::string_view path, const fs::path& fallback, const fs::path& gameDir) {
    std::string p = core::trim(path);
    size_t b = p.find_first_not_of('"');
    size_t e = p.find_last_not_of('"');
    // Strips quotes at both ends only: for "ab" in quotes b is 1 and e is 2, so two characters are
    // kept. Text made of nothing but quotes becomes empty and takes the fallback.
    p = b == std::string::npos ? std::string() : p.substr(b, e - b + 1);
    if (p.empty()) p = core::pathToUtf8(fallback);
    if (core::isBlank(p)) return core::Error("missing path");
    return resolveClientPath(p, gameDir);
}

namespace {
core::Json failure(const std::string& message) {
    return core::Json{{"ok", false}, {"success", false}, {"message", message}};
}
}  // namespace

core::Json createUpdateManifestFrom(const fs::path& gameDir, const std::string& sourceDir,
                                    const std::string& outputFile) {
    // The empty fallback makes a blank source end in "missing path".
    auto source = clientManifestPath(sourceDir, {}, gameDir);
    if (!source) return failure("Thư mục nguồn không hợp lệ: " + source.error().text());
    auto output = clientManifestPath(outputFile, *source / "list.pak", gameDir);
    if (!output) return failure("File output không hợp lệ: " + output.error().text());

    auto manifest = writeUpdateManifest(*source, *output);
    if (!manifest) {
        core::Json answer = failure(manifest.error().text());
        const std::string& kind = manifest.error().message();
        // Only failures to write add the output path to the answer. They are recognised by their
        // message, so these texts must stay equal to those writeUpdateManifest returns.
        if (kind == "Không ghi được list.pak" || kind == "Không cập nhật được list.pak" || kind == kBlockIndexWriteFailed)
            answer["outputFile"] = output->string();
        return answer;
    }
    core::Json entries = core::Json::array();
    for (const auto& e : manifest->entries)
        entries.push_back(core::Json{{"RelPath", e.RelPath}, {"Hash", e.Hash}, {"Size", e.Size}});
    size_t files = manifest->entries.size();
    return core::Json{{"ok", true},
                      {"success", true},
                      {"message", "Đã tạo list.pak trên client với " + std::to_string(files) + " file"},
                      {"sourceDir", source->string()},
                      {"outputFile", output->string()},
                      {"publicURL", ""},
                      {"files", files},
                      {"totalBytes", manifest->totalBytes},
                      {"entries", std::move(entries)},
                      {"client", true}};
}

}  // namespace game
