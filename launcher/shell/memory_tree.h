#pragma once
// A FileTree over byte ranges held elsewhere (the embedded pages, or a test's
// strings). The tree does not own the bytes; they must outlive it.
#include <map>
#include <string>
#include <string_view>

#include "launcher/shell/shell.h"

namespace shell {

class MemoryTree : public FileTree {
public:
    void add(std::string path, std::string_view bytes) { files_[std::move(path)] = bytes; }
    std::optional<std::string_view> file(std::string_view path) const override {
        auto it = files_.find(path);
        if (it == files_.end()) return std::nullopt;
        return it->second;
    }
    bool isDir(std::string_view path) const override {
        if (path.empty()) return true;
        std::string prefix(path);
        if (prefix.back() != '/') prefix += '/';
        auto it = files_.lower_bound(prefix);
        return it != files_.end() && it->first.compare(0, prefix.size(), prefix) == 0;
    }
    size_t size() const { return files_.size(); }
    const std::map<std::string, std::string_view, std::less<>>& files() const { return files_; }

private:
    std::map<std::string, std::string_view, std::less<>> files_;
};

}  // namespace shell
