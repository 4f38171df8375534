#pragma once
// SHA-256 on the CPU's SHA extensions, two hashes at a time: a round waits
// on the one before it, and the other chain's round fills part of that wait.
// updateBoth hashes one run of bytes into two digests (a whole file's and its
// block's; the message schedule is then worked out once), updatePair two
// blocks side by side. Either costs about 1.5 times one hash, not twice.
//
// Only for CPUs that have the extensions (sha256TwinAvailable()); elsewhere
// the callers hash with core::Sha256.
#include <array>
#include <cstddef>
#include <cstdint>

namespace game {

// True when this build and this CPU can run Sha256Stream.
bool sha256TwinAvailable();

// The running sums behind a block's weak checksum (RollingSum): `a` the sum
// of the bytes, `b` the sum of the running values of `a`, both modulo 2^32
// (the checksum keeps their low 16 bits).
struct WindowSums {
    uint32_t a = 0, b = 0;
    uint32_t weak() const { return b << 16 | (a & 0xFFFF); }
    // Adds `size` more bytes, one at a time (for the short runs outside the
    // hashing passes).
    void add(const uint8_t* data, size_t size) {
        for (size_t i = 0; i < size; ++i) {
            a += data[i];
            b += a;
        }
    }
};

// An incremental SHA-256 (same digests as core::Sha256).
class Sha256Stream {
public:
    Sha256Stream();
    void update(const uint8_t* data, size_t size);
    std::array<uint8_t, 32> digest();  // ends the hash

    // Feeds the same `size` bytes to both streams in one pass, and adds them
    // to `sums` when given. Each stream may hold buffered bytes from before;
    // the twin pass covers what both can hash in whole 64-byte blocks at once.
    static void updateBoth(Sha256Stream& a, Sha256Stream& b, const uint8_t* data, size_t size,
                           WindowSums* sums = nullptr);

    // Feeds `size` bytes of its own to each stream in one pass (two block
    // hashes side by side), adding them to each one's sums.
    static void updatePair(Sha256Stream& a, const uint8_t* dataA, WindowSums& sumsA, Sha256Stream& b,
                           const uint8_t* dataB, WindowSums& sumsB, size_t size);

private:
    uint32_t state_[8];
    uint64_t length_ = 0;  // bytes fed
    uint8_t buffer_[64];
    size_t buffered_ = 0;
};

}  // namespace game
