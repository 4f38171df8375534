/*
 * Checks the threaded hash against the direct one, and that dropping it undigested ends cleanly.
 */
#include "game/delta/background_hash.h"

#include <gtest/gtest.h>

#include <random>

TEST(BackgroundSha256, EqualsTheDirectHashAcrossBufferBorders) {
    std::mt19937 rng(9);
    // Exactly 4 MiB leaves digest nothing to hand over, one byte more leaves one, and 13 MiB is
    // three full buffers plus 1 MiB.
    for (size_t size : {size_t(0), size_t(1), size_t(4) << 20, (size_t(4) << 20) + 1, size_t(13) << 20}) {
        std::string data(size, '\0');
        for (auto& c : data) c = static_cast<char>(rng());
        game::delta::BackgroundSha256 hash;
        // Handed over in uneven pieces, as blocks and fetched parts come.
        for (size_t at = 0, piece = 1; at < size; at += piece, piece = piece * 7 % 1000003 + 1)
            hash.update(data.data() + at, std::min(piece, size - at));
        EXPECT_EQ(hash.digest(), core::Sha256::of(data)) << size;
    }
}

TEST(BackgroundSha256, CanBeDroppedWithoutADigest) {
    game::delta::BackgroundSha256 hash;
    // Two full buffers are queued; the last 1 MiB stays in filling_.
    std::string data(9 << 20, 'x');
    hash.update(data.data(), data.size());
}
