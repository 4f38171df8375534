#pragma once
// The bound operations the shell exposes to the pages: every exported
// operation of the application object, gathered from the modules that define
// them. Each operation captures `app` by reference, so `app` must outlive the
// shell that runs them.
#include <vector>

#include "game/operation.h"
#include "launcher/app.h"
#include "launcher/shell/shell.h"

namespace launcher {

std::vector<shell::BoundOperation> boundOperations(App& app);

// Appends each game operation to `ops` as a shell operation of the same name
// and arity; a failed result makes the page's call reject with its text.
void bindGameOperations(std::vector<game::Operation> from, std::vector<shell::BoundOperation>& ops);

}  // namespace launcher
