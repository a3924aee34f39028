// The hash the continuation of scans keeps is XXH3-128 to the bit on every processor: the AVX2
// build of x86-64, NEON on 64-bit ARM and the plain code elsewhere all give the digests below
// (worked out once with xxHash's scalar code), however the bytes are handed over. A checkpoint
// written by one build and checked by another depends on it, and a shortcut that took in a byte
// as signed `char` or read past a piece's end would show here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "items/content_hash.h"

namespace {

struct KnownDigest {
    size_t length;
    uint64_t low, high;
};

// Lengths at the edges of XXH3's ways (up to 16, 128 and 240 bytes, a stripe, a block and beyond),
// of the bytes (i * 131 + i / 256 + 0x5b) mod 256: every byte value, half of them above 0x7f.
constexpr KnownDigest known_digests[] = {
    {0, 0x6001c324468d497fu, 0x99aa06d3014798d8u},      {1, 0x53d8cf8c5176a8a7u, 0x6df158a95de42e08u},
    {3, 0x79a736e0e0d64274u, 0xcebeb0fb1e3e7e39u},      {4, 0xebbbf02836b98446u, 0x0020f7acfc71d945u},
    {8, 0xfce49cabff2ccb8fu, 0x4e5fdadef502541bu},      {9, 0x4b0117da7c766d8cu, 0xd8ffa92f253781edu},
    {16, 0xcd6d38169b981364u, 0x3b02271ade41492bu},     {17, 0xd4963307fdd5e8a2u, 0xac39964fa28593a3u},
    {128, 0x97e01aaa13c83272u, 0x50869aeece66cce9u},    {129, 0x58d80e02f583d5b0u, 0x504652edb076e1d4u},
    {240, 0x329cc812bb543bb4u, 0x349628ff5f99df95u},    {241, 0x411c5fbde032b4d0u, 0xeb1e666eb86f68cdu},
    {1024, 0xeca41f6fdd3dddfau, 0xeedc017fb8342b73u},   {5000, 0x9eb51436fcc549c4u, 0x55711ada0b73e66fu},
    {100003, 0x4615e58db562a716u, 0x351555ab3e108aa8u},
};

std::vector<unsigned char> pattern(size_t length) {
    std::vector<unsigned char> bytes(length);
    for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<unsigned char>(i * 131 + (i >> 8) + 0x5b);
    return bytes;
}

TEST(ContentHash, DigestsAreXxh3OfTheBytesHoweverTheyAreHandedOver) {
    // Whole, and in pieces of these sizes taken in turn; each piece starts at an odd offset of a
    // buffer of its own, so that no path may count on aligned bytes.
    const std::vector<std::vector<size_t>> piecings = {{SIZE_MAX}, {1}, {7, 64, 255, 1024}, {3, 4096, 13}};
    for (const KnownDigest& known : known_digests) {
        const std::vector<unsigned char> bytes = pattern(known.length);
        for (const std::vector<size_t>& pieces : piecings) {
            ContentHash hash;
            size_t at = 0;
            for (size_t turn = 0; at < bytes.size(); ++turn) {
                const size_t count = std::min(pieces[turn % pieces.size()], bytes.size() - at);
                std::vector<unsigned char> piece(count + 1);
                std::copy(bytes.begin() + static_cast<ptrdiff_t>(at),
                          bytes.begin() + static_cast<ptrdiff_t>(at + count), piece.begin() + 1);
                hash_bytes(hash, piece.data() + 1, count);
                at += count;
            }
            EXPECT_EQ(hash.length, known.length);
            const ContentDigest digest = hash_digest(hash);
            EXPECT_EQ(digest.low, known.low) << known.length << " bytes in pieces of " << pieces.front() << ", ...";
            EXPECT_EQ(digest.high, known.high) << known.length << " bytes in pieces of " << pieces.front() << ", ...";
        }
    }
}

TEST(ContentHash, ACopyGoesOnAsTheOriginal) {
    const std::vector<unsigned char> bytes = pattern(5000);
    ContentHash hash;
    hash_bytes(hash, bytes.data(), 1500);
    ContentHash copy = hash;
    hash_bytes(hash, bytes.data() + 1500, 3500);
    hash_bytes(copy, bytes.data() + 1500, 3500);
    EXPECT_EQ(hash_digest(hash), hash_digest(copy));
    EXPECT_EQ(hash_digest(copy), (ContentDigest{0x9eb51436fcc549c4u, 0x55711ada0b73e66fu}));
}

}  // namespace
