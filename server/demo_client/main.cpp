// The demo game client the portal publishes: a stand-in for the real game.
// It records each start, its arguments and the content of the settings file
// the launcher writes ("marolin.ini") in "game-demo.log" beside itself, and
// says so on standard output.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    std::error_code ec;
    fs::path dir = fs::current_path(ec);
    if (argc > 0) {
        fs::path self(argv[0]);
        if (self.has_parent_path()) dir = fs::absolute(self, ec).lexically_normal().parent_path();
    }
    std::string settings = "(không có marolin.ini)";
    if (std::ifstream in(dir / "marolin.ini", std::ios::binary); in)
        settings.assign(std::istreambuf_iterator<char>(in), {});

    auto now = std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count();
    std::string args;
    for (int i = 1; i < argc; ++i) args += std::string(i > 1 ? " " : "") + argv[i];

    std::ofstream log(dir / "game-demo.log", std::ios::app);
    log << "[" << now << "] Tavrin demo khởi động; tham số: " << (args.empty() ? "(không)" : args)
        << "; marolin.ini: " << settings << "\n";
    std::cout << "Tavrin demo: đã khởi động trong " << dir.string() << "\n"
              << "marolin.ini: " << settings << "\n";
    return log ? 0 : 1;
}
