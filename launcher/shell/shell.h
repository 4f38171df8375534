#pragma once
// The desktop shell interface: what the launcher hands to a shell and what it
// relies on. Transports (the loopback HTTP server, the native window that
// points a web view at it) implement run(); nothing here is platform code.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/error.h"
#include "core/json.h"

namespace shell {

using Headers = std::vector<std::pair<std::string, std::string>>;

// One request as the asset server sees it. `path` is the decoded URL path,
// `query` the raw query text without "?".
struct Request {
    std::string method;
    std::string path;
    std::string query;
    Headers headers;
    std::string body;

    std::string header(std::string_view name) const;  // case-insensitive; empty when absent
    // path plus "?query" when there is one.
    std::string target() const { return query.empty() ? path : path + "?" + query; }
};

struct Response {
    int status = 200;
    Headers headers;
    std::string body;

    // Replaces any header of the same name (case-insensitive).
    void setHeader(std::string name, std::string value);
    std::string header(std::string_view name) const;
};

// The embedded page tree. Paths use "/" and have no leading "/".
class FileTree {
public:
    virtual ~FileTree() = default;
    // The file's bytes, or nullopt when `path` names no file.
    virtual std::optional<std::string_view> file(std::string_view path) const = 0;
    // True when `path` names a folder (some file lies below it).
    virtual bool isDir(std::string_view path) const = 0;
};

using Handler = std::function<void(Response&, const Request&)>;
// Wraps the shell's own handler; sees every request first.
using Middleware = std::function<Handler(Handler next)>;

// What the hooks and the backend may do with a running shell. Every member is
// fire and forget, callable from any thread.
class Context {
public:
    virtual ~Context() = default;
    virtual void setTitle(const std::string& title) = 0;
    // Every page-side subscriber of `name` receives `payload`.
    virtual void emitEvent(const std::string& name, const core::Json& payload) = 0;
    // The same with the payload already serialised as one JSON object text
    // (frequent records skip building a JSON value). A context that does not
    // override it receives the parsed payload through emitEvent.
    virtual void emitEventText(const std::string& name, const std::string& payloadJson);
    virtual void runScript(const std::string& script) = 0;
    // Starts the close sequence (before-close hook, then shutdown).
    virtual void quit() = 0;
};

// The answer of a bound operation: a JSON value, and an error that makes the
// page's call reject with its text.
struct BoundResult {
    core::Json value;
    std::optional<core::Error> error;
    // When not empty: the value already serialised as JSON text, answered
    // as it is in place of `value` (for answers too large to build as a
    // Json value first).
    std::string valueJson;

    BoundResult(core::Json v = nullptr) : value(std::move(v)) {}
    BoundResult(core::Error e) : value(nullptr), error(std::move(e)) {}
    BoundResult(core::Json v, core::Error e) : value(std::move(v)), error(std::move(e)) {}
    static BoundResult serialised(std::string json) {
        BoundResult r;
        r.valueJson = std::move(json);
        return r;
    }
};

// One exported operation. `args` is always a JSON array of exactly `arity`
// elements (the shell rejects other counts before calling).
struct BoundOperation {
    std::string name;
    size_t arity = 0;
    std::function<BoundResult(const core::Json& args)> call;
};

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
};

struct Options {
    std::string title;
    int width = 0, height = 0, minWidth = 0, minHeight = 0;
    Rgba background;
    const FileTree* tree = nullptr;
    Handler fallback;       // for paths that are not files of the tree
    Middleware middleware;  // sees every request first
    std::function<void(Context&)> startup;      // once, after the window exists
    std::function<void(Context&)> shutdown;     // once, at the end
    std::function<bool(Context&)> beforeClose;  // true keeps the window open
    std::vector<BoundOperation> bound;
};

}  // namespace shell
