#include "manifest/manifest_writer.h"

#include <gtest/gtest.h>

#include "core/testing/temp_dir.h"
#include "manifest/sha256_file.h"

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {
const std::string kEmptyHash = "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855";
const std::string kAbcHash = "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD";
}  // namespace

TEST(Sha256File, HashesContentInUpperCaseHex) {
    TempDir dir;
    writeFile(dir / "abc", "abc");
    writeFile(dir / "empty", "");
    EXPECT_EQ(*game::sha256File(dir / "abc"), kAbcHash);
    EXPECT_EQ(*game::sha256File(dir / "empty"), kEmptyHash);
    auto missing = game::sha256File(dir / "missing");
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().text().find("No such file"), std::string::npos);
    EXPECT_FALSE(game::sha256File(dir.path()).ok());
}

TEST(ManifestWriter, EmptyFolderGivesAnEmptyFile) {
    TempDir dir;
    auto m = game::writeUpdateManifest(dir.path(), dir / "list.pak");
    ASSERT_TRUE(m.ok()) << m.error().text();
    EXPECT_TRUE(m->entries.empty());
    EXPECT_EQ(m->totalBytes, 0);
    EXPECT_EQ(fs::file_size(dir / "list.pak"), 0u);
    EXPECT_FALSE(fs::exists(dir / "list.pak.tmp"));
}

TEST(ManifestWriter, ListsFilesSortedIgnoringCaseAndSkipsItsOwnKind) {
    TempDir dir;
    writeFile(dir / "b.txt", "abc");
    writeFile(dir / "Zeta/z.bin", "");
    writeFile(dir / "alpha/a.dat", "abc");
    writeFile(dir / "alpha_x", "abc");
    writeFile(dir / "alpha/list.pak", "old");
    writeFile(dir / "LIST.PAK", "old manifest");
    writeFile(dir / "list.pak.tmp", "x");
    writeFile(dir / "logs/run.LOG", "x");
    writeFile(dir / "d.part", "x");
    fs::create_directories(dir / "empty/folder");

    auto m = game::writeUpdateManifest(dir.path(), dir / "list.pak");
    ASSERT_TRUE(m.ok()) << m.error().text();
    std::string want = "alpha/a.dat|" + kAbcHash + "|3\n" + "alpha_x|" + kAbcHash + "|3\n" + "b.txt|" + kAbcHash +
                       "|3\n" + "Zeta/z.bin|" + kEmptyHash + "|0\n";
    EXPECT_EQ(readFile(dir / "list.pak"), want);
    ASSERT_EQ(m->entries.size(), 4u);
    EXPECT_EQ(m->entries[3].RelPath, "Zeta/z.bin");
    EXPECT_EQ(m->entries[3].Size, 0);
    EXPECT_EQ(m->totalBytes, 9);
#ifndef _WIN32  // Windows files carry no POSIX modes
    EXPECT_EQ(fs::status(dir / "list.pak").permissions() & fs::perms::all, fs::perms(0644));
#endif

    // Byte-identical on an unchanged tree, the old output not listed.
    auto again = game::writeUpdateManifest(dir.path(), dir / "list.pak");
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(readFile(dir / "list.pak"), want);
}

// Capitals beyond A-Z sort as their small letters do: "Ê" beside "ê"
// (after "é"), "Đ" among the small "đ", never ahead of every small name.
TEST(ManifestWriter, SortsByUnicodeLowerCase) {
    TempDir dir;
    const char* const names[] = {"Đá.txt", "z.txt", "Ê.txt", "é.txt", "đb.txt", "Ăn/x", "b.txt", "ÂU.txt"};
    for (const char* name : names) writeFile(dir / name, "abc");  // TempDir reads the name as UTF-8
    auto m = game::writeUpdateManifest(dir.path(), dir / "list.pak");
    ASSERT_TRUE(m.ok()) << m.error().text();
    std::vector<std::string> order;
    for (const auto& e : m->entries) order.push_back(e.RelPath);
    EXPECT_EQ(order, (std::vector<std::string>{"b.txt", "z.txt", "ÂU.txt", "é.txt", "Ê.txt", "Ăn/x", "đb.txt",
                                               "Đá.txt"}));
}

TEST(ManifestWriter, AnOutputFileOfAnyNameIsNotListed) {
    TempDir dir;
    writeFile(dir / "src/a.txt", "abc");
    writeFile(dir / "src/manifest.txt", "previous");
    auto m = game::writeUpdateManifest(dir / "src", dir / "src/sub/../manifest.txt");
    ASSERT_TRUE(m.ok()) << m.error().text();
    EXPECT_EQ(readFile(dir / "src/manifest.txt"), "a.txt|" + kAbcHash + "|3\n");
}

TEST(ManifestWriter, FailuresCarryTheirMessages) {
    TempDir dir;
    auto missing = game::writeUpdateManifest(dir / "nope", dir / "out/list.pak");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().text(), "Không tìm thấy thư mục nguồn: " + (dir / "nope").string());

    writeFile(dir / "src/a.txt", "abc");
    writeFile(dir / "blocker", "a file where a folder should be");
    auto mkdir = game::writeUpdateManifest(dir / "src", dir / "blocker/list.pak");
    ASSERT_FALSE(mkdir.ok());
    EXPECT_EQ(mkdir.error().message(), "Không tạo được thư mục output");

    fs::create_directories(dir / "out/list.pak.tmp");  // the temporary name is taken by a folder
    auto write = game::writeUpdateManifest(dir / "src", dir / "out/list.pak");
    ASSERT_FALSE(write.ok());
    EXPECT_EQ(write.error().message(), "Không ghi được list.pak");

    fs::create_directories(dir / "out2/list.pak/inner");  // a non-empty folder cannot be replaced
    auto rename = game::writeUpdateManifest(dir / "src", dir / "out2/list.pak");
    ASSERT_FALSE(rename.ok());
    EXPECT_EQ(rename.error().message(), "Không cập nhật được list.pak");
    EXPECT_FALSE(fs::exists(dir / "out2/list.pak.tmp"));
}

TEST(ManifestWriter, AnUnreadableFileStopsTheWalkAndWritesNothing) {
#ifdef _WIN32
    GTEST_SKIP() << "the unreadable file is a link to Linux's /proc/self/mem";
#endif
    TempDir dir;
    writeFile(dir / "src/a.txt", "abc");
    writeFile(dir / "out/list.pak", "previous");
    // A regular file whose every read fails, even for a privileged user.
    fs::create_symlink("/proc/self/mem", dir / "src/unreadable.bin");
    ASSERT_FALSE(game::sha256File(dir / "src/unreadable.bin").ok());
    auto m = game::writeUpdateManifest(dir / "src", dir / "out/list.pak");
    ASSERT_FALSE(m.ok());
    EXPECT_EQ(m.error().message(), "Tạo manifest thất bại");
    EXPECT_EQ(readFile(dir / "out/list.pak"), "previous");
}

// Files are hashed on several threads; the manifest must still be exactly the
// one-by-one result: every file, in lower-cased path order, walk order for
// ties, and the first unreadable file in walk order named in the failure.
TEST(ManifestWriter, ManyFilesGiveTheSameManifestAsHashingOneByOne) {
#ifdef _WIN32
    GTEST_SKIP() << "unreadable files are links to Linux's /proc/self/mem; Windows folders ignore letter case";
#endif
    TempDir dir;
    std::vector<std::pair<std::string, std::string>> files;  // relative path, content
    for (int i = 0; i < 300; ++i) {
        std::string rel = (i % 3 == 0 ? "Dir" : "dir") + std::to_string(i % 7) + "/f" + std::to_string(i) +
                          (i % 2 ? ".BIN" : ".bin");
        files.emplace_back(rel, std::string(size_t(i) * 97, char('a' + i % 26)));
        writeFile(dir / "src" / rel, files.back().second);
    }
    std::vector<std::pair<std::string, std::string>> lines;
    for (const auto& [rel, content] : files) {
        std::string key = rel;
        for (char& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));
        lines.emplace_back(key, rel + "|" + *game::sha256File(dir / "src" / rel) + "|" +
                                    std::to_string(content.size()) + "\n");
    }
    std::sort(lines.begin(), lines.end());
    std::string want;
    for (const auto& line : lines) want += line.second;

    auto m = game::writeUpdateManifest(dir / "src", dir / "list.pak");
    ASSERT_TRUE(m.ok()) << m.error().text();
    EXPECT_EQ(readFile(dir / "list.pak"), want);
    EXPECT_EQ(m->entries.size(), files.size());

    fs::create_symlink("/proc/self/mem", dir / "src/dir3/zz_second_unreadable");
    fs::create_symlink("/proc/self/mem", dir / "src/Dir0/unreadable");
    auto failed = game::writeUpdateManifest(dir / "src", dir / "list.pak");
    ASSERT_FALSE(failed.ok());
    EXPECT_NE(failed.error().text().find((dir / "src/Dir0/unreadable").string()), std::string::npos)
        << failed.error().text();
    EXPECT_EQ(readFile(dir / "list.pak"), want);
}
