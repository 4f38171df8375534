#include "game/entry_kinds_ahead.h"

#include <gtest/gtest.h>

#include "core/testing/temp_dir.h"
#include "manifest/clean_path.h"

namespace {

namespace fs = std::filesystem;
using platform::PathKind;

struct Tree {
    testing_support::TempDir dir;
    std::string cleanRoot;
    Tree() {
        testing_support::writeFile(dir / "data/a.pak", "a");
        testing_support::writeFile(dir / "b.pak", "b");
        fs::create_directories(dir / "data/sub");
        cleanRoot = game::cleanPath(dir.path().string());
    }
};

// One path per case, and what the helper answers for it.
const std::vector<std::pair<std::string, PathKind>> kCases = {
    {"data/a.pak", PathKind::other},
    {"b.pak", PathKind::other},
    {"data/missing.pak", PathKind::none},
    {"data/sub", PathKind::directory},
    {"gone/c.pak", PathKind::none},
    {"hashed.pak", PathKind::none},  // in the skipped set, though it exists
};

// `lines` manifest lines cycling through kCases; far more than the helper
// may run ahead, so it waits for the reader and its buffer wraps.
std::string manifestOf(size_t lines) {
    std::string text = "# comment line, not an entry\n";
    for (size_t i = 0; i < lines; ++i) text += kCases[i % kCases.size()].first + "|" + std::string(64, 'A') + "|1\n";
    return text;
}

TEST(EntryKindsAhead, AnswersEachEntryInManifestOrder) {
    Tree tree;
    testing_support::writeFile(tree.dir / "hashed.pak", "h");
    const std::set<std::string> skipped = {"hashed.pak"};
    const std::string manifest = manifestOf(200'003);
    game::EntryKindsAhead kinds(manifest, tree.cleanRoot, skipped);
    for (int64_t i = 0; i < 200'003; ++i) {
        const auto& [path, want] = kCases[static_cast<size_t>(i) % kCases.size()];
        ASSERT_EQ(kinds.kindOf(i), want) << "entry " << i << ": " << path;
    }
    // Asked past the manifest's end: nothing is there.
    EXPECT_EQ(kinds.kindOf(200'003), PathKind::none);
}

TEST(EntryKindsAhead, ReaderMaySkipMoreEntriesThanTheHelperRunsAhead) {
    // The check asks nothing for the entries it hashes itself; a long run of
    // those must not leave the helper waiting for room it already has.
    Tree tree;
    const std::string manifest = manifestOf(300'000);
    const std::set<std::string> none;
    game::EntryKindsAhead kinds(manifest, tree.cleanRoot, none);
    for (int64_t i : {int64_t{0}, int64_t{1}, int64_t{100'003}, int64_t{100'004}, int64_t{299'999}}) {
        const auto& [path, want] = kCases[static_cast<size_t>(i) % kCases.size()];
        ASSERT_EQ(kinds.kindOf(i), want)
            << "entry " << i << ": " << path;
    }
}

TEST(EntryKindsAhead, EndsAtOnceWhenTheReaderStopsEarly) {
    Tree tree;
    const std::string manifest = manifestOf(500'000);
    const std::set<std::string> none;
    game::EntryKindsAhead kinds(manifest, tree.cleanRoot, none);
    EXPECT_EQ(kinds.kindOf(0), PathKind::other);
    EXPECT_EQ(kinds.kindOf(3), PathKind::directory);
    // The helper runs ahead until its buffer is full and waits there; the
    // destructor must wake and join it (a missed wake-up hangs this test).
}

}  // namespace
