/*
 * Exercises replaceFileAtomically and createFileAtomically on real files in a temporary folder,
 * mostly with threads racing on one path. After the threads are joined, the folder listing shows
 * whether a temporary file stayed behind. The two calls report differently: a replacement returns
 * an empty status on success, so EXPECT_FALSE means it worked, while a creation returns a result
 * whose bool tells whether this caller made the file.
 */
#include "platform/atomic_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::readFile;

// The names in `dir`, sorted.
std::vector<std::string> namesIn(const fs::path& dir) {
    // Directory entries come in no fixed order, hence the sort; names with a leading dot are
    // included, so a leftover temporary file would show.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Writers racing on one path while a reader reads it: every read finds one
// writer's whole file, and no temporary file is left behind.
TEST(AtomicFile, RacingReplacementsAreNeverSeenInPart) {
    testing_support::TempDir dir;
    const fs::path target = dir / "image.png";
    // The two differ in both length and letter, so a cut-off or mixed file equals neither.
    const std::string contents[] = {std::string(256 * 1024, 'a'), std::string(512 * 1024, 'b')};
    // The target must exist before the reader starts, or an early read would count as torn.
    ASSERT_FALSE(platform::replaceFileAtomically(target, contents[0]));
    std::atomic<bool> writing{true};
    std::atomic<int> reads{0}, torn{0};
    std::thread reader([&] {
        while (writing) {
            std::string seen = readFile(target);
            ++reads;
            if (seen != contents[0] && seen != contents[1]) ++torn;
        }
    });
    std::vector<std::thread> writers;
    for (int w = 0; w < 2; ++w)
        writers.emplace_back([&, w] {
            for (int i = 0; i < 15; ++i) EXPECT_FALSE(platform::replaceFileAtomically(target, contents[w]));
        });
    for (auto& t : writers) t.join();
    // Cleared only after the writers are joined, so the reader keeps going through all 30
    // replacements; left set, the join below would never return.
    writing = false;
    reader.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"image.png"});
}

// Instances creating one key file at once: exactly one of them puts its
// bytes there, with the permissions asked for; the others are told so and
// the file holds the winner's bytes.
TEST(AtomicFile, OnlyTheFirstOfRacingCreatorsWins) {
    testing_support::TempDir dir;
    const fs::path target = dir / "secret.key";
    const int creators = 8;
    // Each thread writes only its own element, so no lock is needed.
    std::vector<int> won(creators, -1);
    std::vector<std::thread> threads;
    for (int i = 0; i < creators; ++i)
        threads.emplace_back([&, i] {
            auto r = platform::createFileAtomically(target, "key of creator " + std::to_string(i),
                                                    fs::perms::owner_read | fs::perms::owner_write);
            EXPECT_TRUE(r.ok()) << r.error().text();
            won[i] = r.ok() && *r;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(std::count(won.begin(), won.end(), 1), 1);
    const int winner = static_cast<int>(std::find(won.begin(), won.end(), 1) - won.begin());
    EXPECT_EQ(readFile(target), "key of creator " + std::to_string(winner));
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"secret.key"});

    // With the file in place link() fails with EEXIST, which comes back as a successful result
    // holding false.
    auto again = platform::createFileAtomically(target, "late", fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(again.ok());
    EXPECT_FALSE(*again);
    EXPECT_EQ(readFile(target), "key of creator " + std::to_string(winner));
}

TEST(AtomicFile, AMissingFolderIsAnErrorNamingTheFile) {
    testing_support::TempDir dir;
    // Creating the temporary file fails before any rename, so the error names that file; the text
    // searched for stops where its random part begins.
    auto replaced = platform::replaceFileAtomically(dir / "missing/a.bin", "x");
    ASSERT_TRUE(replaced);
    EXPECT_NE(replaced->text().find("missing/.a.bin."), std::string::npos) << replaced->text();
    auto created = platform::createFileAtomically(dir / "missing/b.bin", "x", fs::perms::owner_read);
    ASSERT_FALSE(created.ok());
    EXPECT_NE(created.error().text().find("No such file or directory"), std::string::npos) << created.error().text();
}

}  // namespace
