#pragma once
// The page-side runtime of the loopback shell, injected into every HTML page:
//
//   window.__tavrinShell = {
//     bound: { <OperationName>: (...args) => Promise },
//     call(name, argsArray) => Promise,
//     on(eventName, callback) => unsubscribe function,
//   }
//
// Calls go to POST /__shell/call; events come from one EventSource on
// /__shell/events. The reserved event kScriptEvent carries a script text the
// runtime runs in the page. Once window.__tavrinShell is set, the runtime
// dispatches the window event kReadyEvent, so scripts that ran before it
// learn of it without looking again. Pure functions; thread-safe.
#include <string>
#include <string_view>
#include <vector>

namespace shell {

inline constexpr const char* kScriptEvent = "__shell:script";
// Written out in page_runtime.js and launcher/ui/host_bridge.js.
inline constexpr const char* kReadyEvent = "tavrin:shell-ready";

// The runtime's JavaScript for the given operation names.
std::string pageRuntimeScript(const std::vector<std::string>& operationNames);

// `html` with `<script>` + `script` + `</script>` placed just before the first
// "</head>" (any case); without one, before the first "<body", else at the
// end. Every other byte stays as it was.
std::string injectScript(std::string_view html, std::string_view script);

// True for a Content-Type of text/html (any parameters, any case).
bool isHtmlContentType(std::string_view contentType);

}  // namespace shell
