#include "core/path_text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <type_traits>

#include "core/file_open.h"
#include "core/testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Names with the letters Vietnamese players' folders hold: precomposed
// vowels with tone marks (two and three UTF-8 bytes), "đ", and blanks.
const char* const kNames[] = {
    "Lưu Vân Đảo Ký Sự",
    "đường dẫn",
    "Tiếng Việt có dấu ắ ẳ ẵ ặ ỡ",
    "plain-ascii.txt",
};

TEST(PathText, Utf8RoundTripsThroughThePath) {
    for (const char* name : kNames) {
        fs::path p = core::pathFromUtf8(name);
        EXPECT_EQ(core::pathToUtf8(p), name);
        EXPECT_EQ(core::pathToUtf8(p.filename()), name);
    }
}

TEST(PathText, SystemNameHoldsTheSameCharacters) {
    // U+1EBF (ế) and U+0111 (đ): one UTF-16 unit each, whatever the
    // platform's own encoding of the path.
    fs::path p = core::pathFromUtf8("Tiếng đ");
    std::u32string expected = U"Tiếng đ";
    std::u32string got;
    for (char32_t c : p.u32string()) got += c;
    EXPECT_EQ(got, expected);
    // A system that names files in UTF-16 holds one unit per letter here.
    if constexpr (std::is_same_v<fs::path::value_type, wchar_t>) {
        EXPECT_EQ(p.native().size(), expected.size());
    }
}

TEST(PathText, GenericFormSeparatesWithSlash) {
    fs::path p = core::pathFromUtf8("Trò chơi") / core::pathFromUtf8("dữ liệu") / "a.pak";
    EXPECT_EQ(core::genericPathUtf8(p), "Trò chơi/dữ liệu/a.pak");
    std::string native = core::pathToUtf8(p);
    std::string sep(1, static_cast<char>(fs::path::preferred_separator));
    EXPECT_EQ(native, "Trò chơi" + sep + "dữ liệu" + sep + "a.pak");
}

TEST(PathText, FilesWithVietnameseNamesAreWrittenListedAndRead) {
    testing_support::TempDir tmp;
    std::set<std::string> written;
    for (const char* name : kNames) {
        fs::path file = tmp.path() / core::pathFromUtf8(name);
        std::FILE* f = core::openFile(file, "wb");
        ASSERT_NE(f, nullptr) << name;
        std::fputs(name, f);
        std::fclose(f);
        written.insert(name);
    }
    std::set<std::string> listed;
    for (const auto& entry : fs::directory_iterator(tmp.path())) {
        std::string name = core::pathToUtf8(entry.path().filename());
        listed.insert(name);
        std::ifstream in(entry.path(), std::ios::binary);
        std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(content, name);
    }
    EXPECT_EQ(listed, written);
}

TEST(PathText, OpenFileExclusiveRefusesAnExistingFile) {
    testing_support::TempDir tmp;
    fs::path file = tmp.path() / core::pathFromUtf8("lối tắt");
    std::FILE* f = core::openFile(file, "wx");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    errno = 0;
    EXPECT_EQ(core::openFile(file, "wx"), nullptr);
    EXPECT_EQ(errno, EEXIST);
}

}  // namespace
