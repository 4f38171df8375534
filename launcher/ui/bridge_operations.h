#pragma once
// The bound operations that belong to the bridge itself: OpenDevtools.
// Appends them to `ops`; each captures `app` by reference.
#include <vector>

#include "launcher/app.h"
#include "launcher/shell/shell.h"

namespace launcher::ui {

void addBridgeOperations(App& app, std::vector<shell::BoundOperation>& ops);

}  // namespace launcher::ui
