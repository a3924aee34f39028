// The XXH3 update of content_hash.cpp compiled for AVX2 (this file alone is built with -mavx2 and
// only called where the processor has it).
#include <cstddef>

#define XXH_INLINE_ALL
#include <xxhash.h>

void hash_bytes_avx2(void* state, const void* bytes, size_t count) {
    XXH3_128bits_update(static_cast<XXH3_state_t*>(state), bytes, count);
}
