// The operator's `tavrin-portal sign`: options that would write a signature
// nobody meant are refused before anything is signed.
#include "server/update/signing_commands.h"

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/testing/temp_dir.h"
#include "server/update/update_signer.h"

namespace update {
namespace {

namespace fs = std::filesystem;

int64_t unixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Runs `sign` with `args` after the file and key; answers the exit status
// and what went to standard error.
std::pair<int, std::string> runSign(const fs::path& file, const fs::path& key, std::vector<std::string> args) {
    args.insert(args.begin(), {file.string(), "--key", key.string()});
    std::ostringstream err, out;
    auto* oldErr = std::cerr.rdbuf(err.rdbuf());
    auto* oldOut = std::cout.rdbuf(out.rdbuf());
    int status = runSigningCommand("sign", args);
    std::cerr.rdbuf(oldErr);
    std::cout.rdbuf(oldOut);
    return {status, err.str()};
}

TEST(SigningCommandTest, RefusesValiditiesNobodyMeant) {
    testing_support::TempDir dir;
    ASSERT_TRUE(generateUpdateKeyPair(dir.path() / "keys").ok());
    const fs::path key = dir.path() / "keys" / kSecretKeyFileName;
    const fs::path file = dir.path() / "tavrin.exe";
    testing_support::writeFile(file, "launcher build");
    const std::string soon = std::to_string(unixNow() + 3600);
    const std::string minuteAgo = std::to_string(unixNow() - 60);
    const std::string later = std::to_string(unixNow() + 20LL * 365 * 24 * 3600);

    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<Case> refused = {
        {{"--expires", "1"}, "--expires 1 is not in the future"},
        {{"--expires", minuteAgo}, "--expires " + minuteAgo + " is not in the future"},
        {{"--expires", later}, "--expires " + later + " is more than 3650 days away"},
        {{"--valid-days", "1000000000"}, "--valid-days must be 1 to 3650, not 1000000000"},
        {{"--valid-days", "3651"}, "--valid-days must be 1 to 3650, not 3651"},
        {{"--valid-days", "0"}, "--valid-days must be 1 to 3650, not 0"},
        {{"--valid-days", "-5"}, "--valid-days must be 1 to 3650, not -5"},
        {{"--valid-days", "7", "--expires", soon}, "give --valid-days or --expires, not both"},
        {{"--expires", soon, "--valid-days", "7"}, "give --valid-days or --expires, not both"},
    };
    for (const auto& k : refused) {
        std::string words;
        for (const auto& a : k.args) words += a + " ";
        auto [status, err] = runSign(file, key, k.args);
        EXPECT_NE(status, 0) << words;
        EXPECT_NE(err.find("tavrin-portal: " + k.message), std::string::npos) << words << "\n" << err;
        EXPECT_FALSE(fs::exists(dir.path() / "tavrin.exe.sig")) << words;
    }

    for (const auto& good : std::vector<std::vector<std::string>>{{"--valid-days", "3650"}, {"--expires", soon}, {}}) {
        fs::remove(dir.path() / "tavrin.exe.sig");
        auto [status, err] = runSign(file, key, good);
        EXPECT_EQ(status, 0) << err;
        EXPECT_TRUE(fs::exists(dir.path() / "tavrin.exe.sig")) << err;
    }
}

}  // namespace
}  // namespace update
