// Windows test programs that extract archives: the stand-in tar.exe (built
// beside them, in "stand_in_tar") goes first on the program search path for
// the whole program, since Wine carries no tar.exe of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/paths.h"

namespace {

class StandInTarOnPath : public ::testing::Environment {
public:
    void SetUp() override {
        const auto dir = platform::executablePath().value_or(std::filesystem::path()).parent_path() / "stand_in_tar";
        const wchar_t* old = _wgetenv(L"PATH");
        std::wstring path = dir.native() + L";" + (old ? old : L"");
        _wputenv_s(L"PATH", path.c_str());
    }
};

const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new StandInTarOnPath);

}  // namespace
