/*
 * Checks the kind FolderStat reports for a path against what following the full path would give,
 * on a small tree of files, folders and links. One object answers several queries in turn, because
 * the folder kept from one query shapes how the next is answered.
 */
#include "platform/folder_stat.h"

#include <gtest/gtest.h>

#include "core/testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using platform::PathKind;

TEST(FolderStat, AnswersWhatAFullPathQueryWould) {
    testing_support::TempDir dir;
    testing_support::writeFile(dir / "a/file.pak", "x");
    testing_support::writeFile(dir / "b/other.pak", "y");
    fs::create_directories(dir / "a/sub");
    // Links are followed, so each takes its target's kind, and one whose target does not exist
    // counts as none.
    fs::create_symlink(dir / "a/file.pak", dir / "a/link.pak");
    fs::create_symlink(dir / "a/sub", dir / "a/link-dir");
    fs::create_symlink(dir / "a/gone.pak", dir / "a/dangling.pak");
    const std::string root = dir.path().string();

    platform::FolderStat stat;
    // The order moves between folders and back, so a kept folder is reused
    // and replaced.
    const std::vector<std::pair<std::string, PathKind>> table = {
        {root + "/a/file.pak", PathKind::other},
        {root + "/a/missing.pak", PathKind::none},
        {root + "/a/sub", PathKind::directory},
        {root + "/a/link.pak", PathKind::other},
        {root + "/a/link-dir", PathKind::directory},
        {root + "/a/dangling.pak", PathKind::none},
        {root + "/b/other.pak", PathKind::other},
        {root + "/a/file.pak", PathKind::other},
        {root + "/no-folder/file.pak", PathKind::none},
        {root + "/no-folder/second.pak", PathKind::none},  // the missing folder is remembered
        {root + "/a/file.pak/inside", PathKind::none},
        {root + "/a/file.pak/again", PathKind::none},
        {root + "/a/file.pak", PathKind::other},
        {root, PathKind::directory},
        {"/", PathKind::directory},
    };
    // For a/file.pak/inside the folder part is a regular file: opening it as a folder fails with
    // ENOTDIR, it is remembered as missing, and a/file.pak/again is answered from that.
    for (const auto& [path, kind] : table) EXPECT_EQ(stat.kindOf(path), kind) << path;
}

TEST(FolderStat, SeesAFileThatAppearsInTheKeptFolder) {
    testing_support::TempDir dir;
    // The folder has to exist before the first query: a missing one is remembered, and the file
    // created later would still be answered with none.
    fs::create_directories(dir / "a");
    platform::FolderStat stat;
    const std::string path = (dir / "a/new.pak").string();
    EXPECT_EQ(stat.kindOf(path), PathKind::none);
    testing_support::writeFile(path, "x");
    EXPECT_EQ(stat.kindOf(path), PathKind::other);
    fs::remove(path);
    EXPECT_EQ(stat.kindOf(path), PathKind::none);
}

}  // namespace
