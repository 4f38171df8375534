#pragma once
// The bound operation OpenDevtools: lets a confirmed administrator flag the
// page for developer tools and, where the window has one, open its inspector.
#include <string>

#include "launcher/app.h"

namespace launcher::ui {

// Implemented, besides shell::Context, by a shell context whose window has a
// web inspector; OpenDevtools then opens it. Called on the bound call's own
// thread: the implementation hops to its UI thread itself.
class DevtoolsHost {
public:
    virtual ~DevtoolsHost() = default;
    virtual void openDevtools() = 0;
};

inline constexpr const char* kDevtoolsRequestedScript = "window.__QV_DEVTOOLS_REQUESTED__ = true";

// False when `token` is not confirmed as an administrator's (nothing runs
// then). Otherwise, when the shell context exists, runs
// kDevtoolsRequestedScript in the page and opens the inspector if the
// context is a DevtoolsHost; answers true.
bool openDevtools(App& app, const std::string& token);

}  // namespace launcher::ui
