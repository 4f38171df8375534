// Starts the swap script as the launcher does at the end of a self-update,
// then exits, so that the script sees its launcher go:
//   swap_starter <staged file> <target executable> <script folder>
// Exit status 0 when the script was started.
#include <cstdio>

#include "launcher/self_update/self_update.h"
#include "platform/windows/wide_text.h"

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) return 2;
    auto err = launcher::launchSelfUpdater(argv[1], argv[2], argv[3]);
    if (err) {
        std::fprintf(stderr, "swap_starter: %s\n", err->text().c_str());
        return 1;
    }
    return 0;
}
