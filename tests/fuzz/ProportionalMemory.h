#pragma once
// What one input may make a parser take from the heap: what it keeps (the picture it returns)
// plus a share in proportion to the input. A decoder that allocates a picture before it knows the
// input can fill it, or copies a picture on the way, takes more, and the target aborts: a finding.
// The program's own limits apply unchanged, so a small file that claims a huge picture meets the
// real memory limit and this check, not a limit lowered for the fuzzer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <sanitizer/allocator_interface.h>

namespace fuzzmemory {

// Generous for any parser's own bookkeeping (Qt's PNG reader, row buffers, parsed records).
constexpr std::int64_t kBytesPerInputByte = 64;
constexpr std::int64_t kFixedBytes = std::int64_t{16} << 20;

inline std::int64_t live = 0;
inline std::int64_t peak = 0;

inline void onMalloc(const volatile void*, std::size_t size)
{
    live += static_cast<std::int64_t>(size);
    if (live > peak)
        peak = live;
}

inline void onFree(const volatile void* block)
{
    live -= static_cast<std::int64_t>(__sanitizer_get_allocated_size(const_cast<const void*>(block)));
}

// Runs parse, which returns the bytes of what it keeps, and aborts when its peak heap passed
// that plus the input's share.
template <class Parse>
void requireProportionate(std::size_t inputSize, Parse parse)
{
    static const int installed = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
    (void)installed;
    live = peak = 0;
    const std::int64_t kept = static_cast<std::int64_t>(parse());
    const std::int64_t allowed = kept + kBytesPerInputByte * static_cast<std::int64_t>(inputSize) + kFixedBytes;
    if (peak > allowed) {
        std::fprintf(stderr, "out of proportion: %lld bytes of heap at the peak for %zu input bytes, keeping %lld\n",
                     static_cast<long long>(peak), inputSize, static_cast<long long>(kept));
        std::abort();
    }
}

} // namespace fuzzmemory
