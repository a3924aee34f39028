// A strong, fast hash of a run of bytes handed over piece by piece (XXH3 with 128 bits): what the
// continuation of scans keeps of the bytes of the heard log that it does not read again.
#pragma once

#include <cstddef>
#include <cstdint>

struct ContentDigest {
    uint64_t low = 0, high = 0;
    bool operator==(const ContentDigest& other) const { return low == other.low && high == other.high; }
    bool operator!=(const ContentDigest& other) const { return !(*this == other); }
};

// The hash so far of the bytes given since it was started. A plain value: copying it copies the
// state, and both copies go on from there.
struct ContentHash {
    ContentHash();
    alignas(64) unsigned char state[640];  // the hashing state, kept opaque here
    uint64_t length = 0;                   // bytes hashed so far
};

void hash_bytes(ContentHash& hash, const void* bytes, size_t count);
ContentDigest hash_digest(const ContentHash& hash);
