#pragma once
// The download windows of the browser-assisted download on Windows: each an
// Edge app window with the request's own profile folder. Edge saves into the
// user's Downloads folder, which the download's watch reads.
#include <filesystem>
#include <memory>

#include "game/drive_browser/drive_window.h"

namespace desktop {

class EdgeDriveWindowHost : public game::DriveWindowHost {
public:
    // `edge`: the Edge executable; empty when there is none (every open then
    // fails with "Không khởi tạo được WebView2", so the download goes direct).
    explicit EdgeDriveWindowHost(std::filesystem::path edge);
    ~EdgeDriveWindowHost() override;

    void open(const game::DriveWindowRequest& request, std::shared_ptr<game::DriveWindowEvents> events) override;
    void close(game::DriveWindowHandle handle) override;
    int closeAll() override;

    // Ends every download window now and waits for their watches (the main
    // window's close sequence).
    void destroyAll();

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace desktop
