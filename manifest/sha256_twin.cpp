#include "manifest/sha256_twin.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TAVRIN_SHA_EXTENSIONS 1
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace game {

namespace {

constexpr uint32_t kInitial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                  0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

alignas(16) constexpr uint32_t kRoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

#ifdef TAVRIN_SHA_EXTENSIONS

#define SHA_TARGET __attribute__((target("sha,sse4.1,ssse3")))

// The eight state words as the rounds instruction holds them: (A, B, E, F)
// and (C, D, G, H).
struct Lanes {
    __m128i abef, cdgh;
};

SHA_TARGET inline Lanes loadLanes(const uint32_t* s) {
    __m128i dcba = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)), 0xB1);  // C D A B
    __m128i efgh = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4)), 0x1B);
    return {_mm_alignr_epi8(dcba, efgh, 8), _mm_blend_epi16(efgh, dcba, 0xF0)};
}

SHA_TARGET inline void storeLanes(const Lanes& l, uint32_t* s) {
    __m128i feba = _mm_shuffle_epi32(l.abef, 0x1B);
    __m128i dchg = _mm_shuffle_epi32(l.cdgh, 0xB1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(s), _mm_blend_epi16(feba, dchg, 0xF0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(s + 4), _mm_alignr_epi8(dchg, feba, 8));
}

SHA_TARGET inline __m128i loadWords(const uint8_t* p) {
    const __m128i bigEndian = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), bigEndian);
}

// Words t..t+3 of the schedule from the sixteen before them (w0 oldest).
SHA_TARGET inline __m128i nextWords(__m128i w0, __m128i w1, __m128i w2, __m128i w3) {
    __m128i m = _mm_add_epi32(_mm_sha256msg1_epu32(w0, w1), _mm_alignr_epi8(w3, w2, 4));
    return _mm_sha256msg2_epu32(m, w3);
}

// Four rounds of one chain with the words plus constants `wk`.
SHA_TARGET inline void fourRounds(Lanes& l, __m128i wk) {
    l.cdgh = _mm_sha256rnds2_epu32(l.cdgh, l.abef, wk);
    l.abef = _mm_sha256rnds2_epu32(l.abef, l.cdgh, _mm_shuffle_epi32(wk, 0x0E));
}

// The window sums of 16 bytes at a time, all on the multiply units (the
// rounds keep the shuffle unit busy): `sums` holds partial byte sums, and
// before each step `sumsBefore` takes them in, so that in the end
// b = 16 * sum(sumsBefore) + sum(weighted).
struct SumLanes {
    __m128i sums = _mm_setzero_si128(), sumsBefore = _mm_setzero_si128(), weighted = _mm_setzero_si128();
};

SHA_TARGET inline void addSums(SumLanes& s, __m128i x) {
    const __m128i ones8 = _mm_set1_epi8(1);
    const __m128i ones16 = _mm_set1_epi16(1);
    const __m128i weights = _mm_setr_epi8(16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
    s.sumsBefore = _mm_add_epi32(s.sumsBefore, s.sums);
    s.sums = _mm_add_epi32(s.sums, _mm_madd_epi16(_mm_maddubs_epi16(x, ones8), ones16));
    s.weighted = _mm_add_epi32(s.weighted, _mm_madd_epi16(_mm_maddubs_epi16(x, weights), ones16));
}

SHA_TARGET inline uint32_t laneSum(__m128i v) {
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, 0x4E));
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, 0xB1));
    return static_cast<uint32_t>(_mm_cvtsi128_si32(v));
}

// Runs `blocks` 64-byte blocks through each of the N chains: chain c reads
// data[c], or with Shared all read data[0] and share its message schedule.
// With Sums, the bytes of each schedule s are added to sums[s].
template <int N, bool Sums, bool Shared>
SHA_TARGET void compress(Lanes* chains, SumLanes* sums, const uint8_t* const* data, size_t blocks) {
    constexpr int S = Shared ? 1 : N;
    const uint8_t* p[S];
    for (int s = 0; s < S; ++s) p[s] = data[s];
    for (; blocks > 0; --blocks) {
        Lanes saved[N];
        for (int c = 0; c < N; ++c) saved[c] = chains[c];
        __m128i w[S][4];
        for (int s = 0; s < S; ++s) {
            if constexpr (Sums)
                for (int i = 0; i < 4; ++i)
                    addSums(sums[s], _mm_loadu_si128(reinterpret_cast<const __m128i*>(p[s] + 16 * i)));
            for (int i = 0; i < 4; ++i) w[s][i] = loadWords(p[s] + 16 * i);
            p[s] += 64;
        }
#pragma GCC unroll 16
        for (int t = 0; t < 16; ++t) {
            __m128i wk[S];
            for (int s = 0; s < S; ++s) {
                if (t >= 4)
                    w[s][t % 4] = nextWords(w[s][t % 4], w[s][(t + 1) % 4], w[s][(t + 2) % 4], w[s][(t + 3) % 4]);
                wk[s] = _mm_add_epi32(w[s][t % 4],
                                      _mm_load_si128(reinterpret_cast<const __m128i*>(kRoundConstants + 4 * t)));
            }
            for (int c = 0; c < N; ++c) fourRounds(chains[c], wk[Shared ? 0 : c]);
        }
        for (int c = 0; c < N; ++c) {
            chains[c].abef = _mm_add_epi32(chains[c].abef, saved[c].abef);
            chains[c].cdgh = _mm_add_epi32(chains[c].cdgh, saved[c].cdgh);
        }
    }
}

// Adds the lanes' sums over `bytes` bytes to `out`: continuing from (a0, b0)
// over m bytes adds m * a0 to b.
SHA_TARGET void addWindowSums(WindowSums& out, const SumLanes& lanes, uint64_t bytes) {
    const uint32_t a0 = out.a;
    out.a = a0 + laneSum(lanes.sums);
    out.b = out.b + static_cast<uint32_t>(bytes) * a0 + 16 * laneSum(lanes.sumsBefore) + laneSum(lanes.weighted);
}

SHA_TARGET void compressOne(uint32_t* state, const uint8_t* data, size_t blocks) {
    Lanes l = loadLanes(state);
    compress<1, false, true>(&l, nullptr, &data, blocks);
    storeLanes(l, state);
}

// Both chains over the same blocks, adding them to `sums` when given.
SHA_TARGET void compressTwo(uint32_t* a, uint32_t* b, const uint8_t* data, size_t blocks, WindowSums* sums) {
    Lanes l[2] = {loadLanes(a), loadLanes(b)};
    SumLanes lanes[1];
    if (sums) {
        compress<2, true, true>(l, lanes, &data, blocks);
        addWindowSums(*sums, lanes[0], blocks * 64);
    } else {
        compress<2, false, true>(l, lanes, &data, blocks);
    }
    storeLanes(l[0], a);
    storeLanes(l[1], b);
}

// Each chain over blocks of its own, adding them to its sums.
SHA_TARGET void compressPair(uint32_t* a, const uint8_t* dataA, WindowSums& sumsA, uint32_t* b, const uint8_t* dataB,
                             WindowSums& sumsB, size_t blocks) {
    Lanes l[2] = {loadLanes(a), loadLanes(b)};
    SumLanes lanes[2];
    const uint8_t* data[2] = {dataA, dataB};
    compress<2, true, false>(l, lanes, data, blocks);
    addWindowSums(sumsA, lanes[0], blocks * 64);
    addWindowSums(sumsB, lanes[1], blocks * 64);
    storeLanes(l[0], a);
    storeLanes(l[1], b);
}

bool cpuHasExtensions() {
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    const bool ssse3 = c & (1u << 9), sse41 = c & (1u << 19);
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
    const bool sha = b & (1u << 29);
    return ssse3 && sse41 && sha;
}

#else

void compressOne(uint32_t*, const uint8_t*, size_t) {}
void compressTwo(uint32_t*, uint32_t*, const uint8_t*, size_t, WindowSums*) {}
void compressPair(uint32_t*, const uint8_t*, WindowSums&, uint32_t*, const uint8_t*, WindowSums&, size_t) {}
bool cpuHasExtensions() { return false; }

#endif

}  // namespace

bool sha256TwinAvailable() {
    static const bool available = cpuHasExtensions();
    return available;
}

Sha256Stream::Sha256Stream() { std::memcpy(state_, kInitial, sizeof state_); }

void Sha256Stream::update(const uint8_t* data, size_t size) {
    length_ += size;
    if (buffered_ > 0) {
        const size_t take = std::min(size, 64 - buffered_);
        std::memcpy(buffer_ + buffered_, data, take);
        buffered_ += take;
        data += take;
        size -= take;
        if (buffered_ < 64) return;
        compressOne(state_, buffer_, 1);
        buffered_ = 0;
    }
    compressOne(state_, data, size / 64);
    data += size / 64 * 64;
    size %= 64;
    std::memcpy(buffer_, data, size);
    buffered_ = size;
}

void Sha256Stream::updateBoth(Sha256Stream& a, Sha256Stream& b, const uint8_t* data, size_t size,
                              WindowSums* sums) {
    auto addPlain = [sums](const uint8_t* p, size_t n) {
        if (sums) sums->add(p, n);
    };
    // Streams that are not in step with each other are fed one after the
    // other; otherwise both are first brought to a block boundary.
    if (a.buffered_ != b.buffered_) {
        a.update(data, size);
        b.update(data, size);
        addPlain(data, size);
        return;
    }
    if (a.buffered_ > 0) {
        const size_t head = std::min(size, 64 - a.buffered_);
        a.update(data, head);
        b.update(data, head);
        addPlain(data, head);
        data += head;
        size -= head;
    }
    const size_t whole = size / 64 * 64;
    if (whole > 0) compressTwo(a.state_, b.state_, data, whole / 64, sums);
    a.length_ += whole;
    b.length_ += whole;
    a.update(data + whole, size - whole);
    b.update(data + whole, size - whole);
    addPlain(data + whole, size - whole);
}

void Sha256Stream::updatePair(Sha256Stream& a, const uint8_t* dataA, WindowSums& sumsA, Sha256Stream& b,
                              const uint8_t* dataB, WindowSums& sumsB, size_t size) {
    size_t whole = 0;
    if (a.buffered_ == 0 && b.buffered_ == 0) {
        whole = size / 64 * 64;
        if (whole > 0) compressPair(a.state_, dataA, sumsA, b.state_, dataB, sumsB, whole / 64);
        a.length_ += whole;
        b.length_ += whole;
    }
    a.update(dataA + whole, size - whole);
    b.update(dataB + whole, size - whole);
    sumsA.add(dataA + whole, size - whole);
    sumsB.add(dataB + whole, size - whole);
}

std::array<uint8_t, 32> Sha256Stream::digest() {
    const uint64_t bits = length_ * 8;
    uint8_t pad[128] = {0x80};
    const size_t padLength = (buffered_ < 56 ? 56 : 120) - buffered_;
    for (int i = 0; i < 8; ++i) pad[padLength + i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
    update(pad, padLength + 8);
    std::array<uint8_t, 32> out;
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 4; ++j) out[4 * i + j] = static_cast<uint8_t>(state_[i] >> (24 - 8 * j));
    return out;
}

}  // namespace game
