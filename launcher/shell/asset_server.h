#pragma once
// The asset server: the shell's own handler (a file of the tree, else the
// fallback) wrapped by the launcher's middleware. Pure composition; the
// handlers it returns are as thread-safe as the tree, the fallback and the
// middleware given to it.
#include <string>
#include <string_view>

#include "launcher/shell/shell.h"

namespace shell {

// The Content-Type for a file name, by its extension; binary when unknown.
std::string contentTypeFor(std::string_view path);

// GET and HEAD of a path that names a file of `tree` answer that file; every
// other request goes to `fallback` (404 when there is none). `tree` may be
// null (no files).
Handler treeHandler(const FileTree* tree, Handler fallback);

// `middleware` around treeHandler(options.tree, options.fallback).
Handler assetServer(const Options& options);

}  // namespace shell
