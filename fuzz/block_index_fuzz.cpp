// list.pak.blocks as an update host sends it: whatever the reader accepts is
// the canonical encoding of what it answers, with clean paths and block
// counts that match each file's size.
#include "fuzz/fuzz_support.h"
#include "manifest/block_index.h"
#include "manifest/update_paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes = fuzz::asText(data, size);
    auto index = game::decodeBlockIndex(bytes);
    if (!index) return 0;
    fuzz::check(game::encodeBlockIndex(*index) == bytes, "accepted bytes are not the canonical encoding");
    for (const auto& f : index->files) {
        auto clean = game::cleanUpdateRelPath(f.relPath);
        fuzz::check(clean && *clean == f.relPath, "unclean path kept: " + f.relPath);
        fuzz::check(f.size >= 0 && f.blockSize > 0, "negative size or empty blocks: " + f.relPath);
        fuzz::check(int64_t(f.blocks.size()) == (f.size + f.blockSize - 1) / f.blockSize,
                    "block count does not match the size: " + f.relPath);
        fuzz::check(f.sha256.size() == 64, "hash not 64 hex digits: " + f.relPath);
    }
    return 0;
}
