#include "game/program_command.h"

#include <cstdlib>
#include <fstream>

#include "core/path_text.h"
#include "core/text.h"
#include "platform/process.h"

namespace fs = std::filesystem;

namespace game {

namespace {

#ifdef _WIN32
constexpr bool kHostRunsWindowsPrograms = true;
#else
constexpr bool kHostRunsWindowsPrograms = false;
#endif

core::Error wineMissing(const fs::path& program) {
    return core::Error("Không tìm thấy Wine để chạy chương trình Windows " + core::pathToUtf8(program.filename()) +
                       ": hãy cài gói wine (sudo apt install wine) hoặc đặt đường dẫn tới Wine vào biến môi trường " +
                       kWineVariable);
}

}  // namespace

ProgramKind programKindOf(std::string_view head) {
    return head.substr(0, 2) == "MZ" ? ProgramKind::Windows : ProgramKind::Native;
}

core::Result<ProgramCommand> programCommand(const ProgramStartFacts& facts) {
    if (programKindOf(facts.head) == ProgramKind::Native || facts.hostRunsWindowsPrograms)
        return ProgramCommand{facts.program, {}, false};
    std::string configured = core::trim(facts.wineVariable);
    const std::vector<std::string> args{core::pathToUtf8(facts.program)};
    if (!configured.empty()) return ProgramCommand{core::pathFromUtf8(configured), args, true};
    if (facts.wineOnPath) return ProgramCommand{*facts.wineOnPath, args, true};
    return wineMissing(facts.program);
}

core::Result<ProgramCommand> programCommandFor(const fs::path& program) {
    ProgramStartFacts facts;
    facts.program = program;
    facts.hostRunsWindowsPrograms = kHostRunsWindowsPrograms;
    {
        // An unreadable file starts directly and lets the start report why.
        std::ifstream in(program, std::ios::binary);
        char head[2] = {};
        in.read(head, sizeof head);
        facts.head.assign(head, static_cast<size_t>(in.gcount()));
    }
    if (programKindOf(facts.head) == ProgramKind::Windows && !facts.hostRunsWindowsPrograms) {
        if (const char* v = std::getenv(kWineVariable)) facts.wineVariable = v;
        if (core::trim(facts.wineVariable).empty()) facts.wineOnPath = platform::findProgram("wine");
    }
    return programCommand(facts);
}

}  // namespace game
