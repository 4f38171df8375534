#include "launcher/pages/embedded_pages.h"

namespace launcher::pages {

const shell::MemoryTree& embeddedTree() {
    static const shell::MemoryTree tree = [] {
        shell::MemoryTree t;
        for (size_t i = 0; i < kEmbeddedFileCount; ++i) {
            const auto& f = kEmbeddedFiles[i];
            t.add(f.path, std::string_view(f.begin, static_cast<size_t>(f.end - f.begin)));
        }
        return t;
    }();
    return tree;
}

}  // namespace launcher::pages
