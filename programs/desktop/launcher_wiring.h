#pragma once
// What every desktop program (the GTK window, the Edge window) adds to the
// shell options: the drive operations bound to its window host, and the
// start-up hook's background tasks (desktop shortcut, self-update check)
// under the program's task runner.
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "game/drive_browser/drive_operations.h"
#include "launcher/app.h"
#include "launcher/config/places.h"
#include "launcher/self_update/self_update.h"
#include "launcher/shortcut/desktop_shortcut.h"
#include "launcher/update_key/update_key.h"
#include "platform/paths.h"
#include "programs/desktop/background_tasks.h"
#include "programs/wiring/default_game_env.h"

namespace desktop {

// The drive operations of `options`, bound to `host`.
inline void useDriveWindows(launcher::App& app, shell::Options& options, game::DriveWindowHost& host) {
    std::erase_if(options.bound, [](const shell::BoundOperation& op) {
        return op.name == "OpenDriveBrowser" || op.name == "CloseDriveBrowsers";
    });
    game::addDriveOperations(programs::defaultGameEnv(app), options.bound, &host);
}

// The start-up hook's last step starts the shortcut and self-update tasks;
// here they run under `tasks`.
inline void startTasksAtStartup(launcher::App& app, shell::Options& options, BackgroundTasks& tasks) {
    options.startup = [&app, &tasks, startup = options.startup](shell::Context& ctx) {
        if (startup) startup(ctx);
        tasks.start([&app](const core::CancelToken&) { launcher::ensureDesktopShortcut(app); });
        tasks.start([&app](const core::CancelToken& token) {
            launcher::SelfUpdateSettings settings;
            settings.userDataDir = launcher::userDataDir();
            settings.executable = platform::executablePath().value_or(std::filesystem::path());
            settings.exitProcess = [] { std::_Exit(0); };
            settings.updatePublicKey = std::string(launcher::builtInUpdatePublicKey());
            launcher::checkSelfUpdateInBackground(app, settings, token);
        });
    };
}

}  // namespace desktop
