#pragma once
// The small page tree and request helpers shared by the UI server's tests.
#include <string>

#include "launcher/shell/memory_tree.h"
#include "launcher/shell/shell.h"

namespace launcher::ui::testing {

// Each file's content is its own name, so an answer tells which file it is.
inline const shell::MemoryTree& pageTree() {
    static const shell::MemoryTree tree = [] {
        static const char* const kNames[] = {
            "index.html",          "404.html",        "tai-game.html",           "tin-tuc.html",
            "tin-tuc/su-kien.html", "adminManager.html", "adminManager/login.html", "huong-dan/index.html",
            "images/logo.png",     "assets/app.js",
        };
        shell::MemoryTree t;
        for (const char* name : kNames) t.add(name, name);
        return t;
    }();
    return tree;
}

inline shell::Request request(std::string method, std::string path, std::string query = "", std::string body = "") {
    shell::Request r;
    r.method = std::move(method);
    r.path = std::move(path);
    r.query = std::move(query);
    r.body = std::move(body);
    return r;
}

}  // namespace launcher::ui::testing
