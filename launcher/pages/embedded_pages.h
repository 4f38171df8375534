#pragma once
// The page tree built from frontend/dist and embedded in the executable.
#include <cstddef>

#include "launcher/shell/memory_tree.h"

namespace launcher::pages {

struct EmbeddedFile {
    const char* path;  // "/"-separated, no leading "/"
    const char* begin;
    const char* end;
};
extern const EmbeddedFile kEmbeddedFiles[];
extern const size_t kEmbeddedFileCount;

// The embedded pages as a file tree; built once, immutable, thread-safe.
const shell::MemoryTree& embeddedTree();

}  // namespace launcher::pages
