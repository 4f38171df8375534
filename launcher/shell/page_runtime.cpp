#include "launcher/shell/page_runtime.h"

#include "core/json.h"
#include "core/text.h"

namespace shell {

namespace {

// Kept small and dependency-free: it runs before any page script of the tree
// that is deferred or a module, and classic scripts wait for it.
constexpr std::string_view kRuntimeTemplate = R"JS((function () {
  if (window.__tavrinShell) return;
  var names = __NAMES__;
  var scriptEvent = __SCRIPT_EVENT__;
  function call(name, args) {
    return fetch("/__shell/call", {
      method: "POST",
      credentials: "same-origin",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ name: String(name), args: Array.isArray(args) ? args : [] })
    }).then(function (res) {
      return res.text().then(function (text) {
        var answer;
        try { answer = JSON.parse(text); } catch (e) {
          throw new Error(text || ("HTTP " + res.status));
        }
        if (answer && typeof answer === "object" && "error" in answer) throw new Error(String(answer.error));
        if (!res.ok) throw new Error("HTTP " + res.status);
        return answer && typeof answer === "object" && "result" in answer ? answer.result : null;
      });
    });
  }
  var bound = {};
  names.forEach(function (name) {
    bound[name] = function () { return call(name, Array.prototype.slice.call(arguments)); };
  });
  var callbacks = {};
  var source = null;
  function deliver(name, event) {
    var payload;
    try { payload = JSON.parse(event.data); } catch (e) { return; }
    (callbacks[name] || []).slice().forEach(function (cb) {
      try { cb(payload); } catch (e) { setTimeout(function () { throw e; }); }
    });
  }
  function listen(name) {
    if (source && !callbacks[name]) {
      source.addEventListener(name, function (event) { deliver(name, event); });
    }
    if (!callbacks[name]) callbacks[name] = [];
  }
  function on(name, cb) {
    name = String(name);
    listen(name);
    var entry = function (payload) { cb(payload); };
    callbacks[name].push(entry);
    return function () {
      var list = callbacks[name], i = list.indexOf(entry);
      if (i >= 0) list.splice(i, 1);
    };
  }
  if (typeof EventSource === "function") {
    source = new EventSource("/__shell/events");
    source.addEventListener(scriptEvent, function (event) {
      var script;
      try { script = JSON.parse(event.data); } catch (e) { return; }
      if (typeof script !== "string") return;
      try { (0, eval)(script); } catch (e) { setTimeout(function () { throw e; }); }
    });
  }
  window.__tavrinShell = { bound: bound, call: call, on: on };
})();)JS";

// JSON inside an inline script: "</" would end the script element early.
std::string scriptSafeJson(const core::Json& j) { return core::replaceAll(core::dumpJson(j), "</", "<\\/"); }

size_t findIgnoringCase(std::string_view hay, std::string_view needle) {
    if (needle.size() > hay.size()) return std::string_view::npos;
    for (size_t i = 0; i + needle.size() <= hay.size(); ++i)
        if (core::iequals(hay.substr(i, needle.size()), needle)) return i;
    return std::string_view::npos;
}

}  // namespace

std::string pageRuntimeScript(const std::vector<std::string>& operationNames) {
    std::string out(kRuntimeTemplate);
    // Names last: a name's text must not be taken for a placeholder.
    out = core::replaceAll(std::move(out), "__SCRIPT_EVENT__", scriptSafeJson(core::Json(kScriptEvent)));
    out = core::replaceAll(std::move(out), "__NAMES__", scriptSafeJson(core::Json(operationNames)));
    return out;
}

std::string injectScript(std::string_view html, std::string_view script) {
    size_t at = findIgnoringCase(html, "</head>");
    if (at == std::string_view::npos) at = findIgnoringCase(html, "<body");
    if (at == std::string_view::npos) at = html.size();
    std::string out;
    out.reserve(html.size() + script.size() + 20);
    out.append(html.substr(0, at));
    out.append("<script>");
    out.append(script);
    out.append("</script>");
    out.append(html.substr(at));
    return out;
}

bool isHtmlContentType(std::string_view contentType) {
    std::string t = core::toLower(core::trim(contentType));
    auto semi = t.find(';');
    if (semi != std::string::npos) t = core::trim(std::string_view(t).substr(0, semi));
    return t == "text/html";
}

}  // namespace shell
