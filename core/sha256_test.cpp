/*
 * Checks the SHA-256 code against fixed digests, then uses the one-call form as the reference for
 * streamed hashing, so an error in the block buffering shows up as a differing digest. The hex
 * helpers get a check of their own, because the digest comparisons with fixed text go through
 * them.
 */
#include "core/sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string hexOf(std::string_view input) {
    auto d = core::Sha256::of(input);
    return core::toHex(d.data(), d.size());
}

}  // namespace

TEST(Sha256, KnownVectors) {
    struct Case {
        // Holds a std::string so that the single NUL byte keeps its length of 1; built from a
        // plain C string it would end up empty.
        std::string input;
        const char* want;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string("\0", 1), "6e340b9cffb37a989ca544e6bb780a2c78901d3fb33738768511a30617afa01d"},
    };
    for (const auto& c : cases) EXPECT_EQ(hexOf(c.input), c.want) << c.input;
}

TEST(Sha256, LargeInputInOneCall) {
    const std::string million(1'000'000, 'a');
    EXPECT_EQ(hexOf(million), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(Sha256, StreamedPiecesGiveTheWholeInputsDigest) {
    std::string input;
    for (int i = 0; i < 10'000; ++i) input += static_cast<char>(i * 31 + 7);
    const auto whole = core::Sha256::of(input);
    // Piece sizes that straddle the 64-byte block in every way.
    for (size_t piece : {1, 3, 63, 64, 65, 1000, 4096}) {
        core::Sha256 h;
        // substr clips the last piece: 10,000 bytes in pieces of 4096 go in as 4096, 4096 and
        // 1808.
        for (size_t at = 0; at < input.size(); at += piece) h.update(std::string_view(input).substr(at, piece));
        EXPECT_EQ(h.digest(), whole) << piece;
    }
    core::Sha256 empty;
    // A null pointer with size 0 must leave the hasher as if nothing was fed.
    empty.update(nullptr, 0);
    auto d = empty.digest();
    EXPECT_EQ(core::toHex(d.data(), d.size()), hexOf(""));
}

TEST(Sha256, HexForms) {
    const uint8_t bytes[] = {0x00, 0x0f, 0xa5, 0xff};
    EXPECT_EQ(core::toHex(bytes, 4), "000fa5ff");
    EXPECT_EQ(core::toHexUpper(bytes, 4), "000FA5FF");
    EXPECT_EQ(core::toHex(bytes, 0), "");
}
