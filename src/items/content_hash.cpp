// XXH3-128 from xxHash (Debian's libxxhash-dev), compiled into this file (XXH_INLINE_ALL), so that
// no library has to be built or shipped for it. Where the processor has AVX2 the bytes are taken
// in by the same code compiled for it (content_hash_avx2.cpp): the two give the same state.
#include "items/content_hash.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

static_assert(sizeof(XXH3_state_t) <= sizeof(ContentHash::state) && alignof(XXH3_state_t) <= 64,
              "ContentHash holds an XXH3 state");

#if HEARMAP_AVX2
void hash_bytes_avx2(void* state, const void* bytes, size_t count);

namespace {
const bool has_avx2 = [] {
    __builtin_cpu_init();  // this may run before the constructors that would do it
    return __builtin_cpu_supports("avx2") != 0;
}();
}  // namespace
#endif

ContentHash::ContentHash() { XXH3_128bits_reset(reinterpret_cast<XXH3_state_t*>(state)); }

void hash_bytes(ContentHash& hash, const void* bytes, size_t count) {
    hash.length += count;
#if HEARMAP_AVX2
    if (has_avx2) {
        hash_bytes_avx2(hash.state, bytes, count);
        return;
    }
#endif
    XXH3_128bits_update(reinterpret_cast<XXH3_state_t*>(hash.state), bytes, count);
}

ContentDigest hash_digest(const ContentHash& hash) {
    const XXH128_hash_t digest = XXH3_128bits_digest(reinterpret_cast<const XXH3_state_t*>(hash.state));
    return ContentDigest{digest.low64, digest.high64};
}
