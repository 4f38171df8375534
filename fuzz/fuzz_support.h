#pragma once
// Helpers shared by the fuzz targets. Each target is one process that runs
// many inputs, so anything set up once (folders, servers) lives for the
// process and is removed at exit.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

namespace fuzz {

// Stops the run with a message: libFuzzer records the input that got here.
[[noreturn]] inline void fail(const std::string& what) {
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what.c_str());
    std::abort();
}

inline void check(bool ok, const std::string& what) {
    if (!ok) fail(what);
}

// Where scratch folders go: memory-backed /dev/shm when there is one, since
// some targets write and remove files for every input.
inline std::filesystem::path scratchBase() {
    std::error_code ec;
    if (std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0) return "/dev/shm";
    return std::filesystem::temp_directory_path();
}

// A folder private to this process, removed when it exits. (Held past the
// end of static objects, so the exit handler can still read it.)
inline const std::filesystem::path& scratchDir() {
    static const std::filesystem::path* const dir = [] {
        auto* d = new std::filesystem::path(scratchBase() / ("tavrin-fuzz-" + std::to_string(::getpid())));
        std::filesystem::create_directories(*d);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(scratchDir(), ec);
        });
        return d;
    }();
    return *dir;
}

// Splits the input at the first byte `sep`: answers what comes before; the rest
// (without the separator) goes to `rest`.
inline std::string_view splitAt(std::string_view& input, char sep) {
    size_t at = input.find(sep);
    std::string_view head = input.substr(0, at);
    input = at == std::string_view::npos ? std::string_view() : input.substr(at + 1);
    return head;
}

inline std::string_view asText(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzz
