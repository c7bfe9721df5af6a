#include "algorithms/comb_bucket_sorts.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velmora {

namespace bucket_detail {

namespace {

/// From this many elements on (16 MiB; the array and the scratch block
/// together fill the 32 MiB last level cache) the buffered scatter is the
/// faster one, whether the bucket streams collide or not (passes 1 to 3,
/// pinned, pages there: 2^22 elements 0.61 ns per element either way,
/// 1.2 * 10^7 0.62 against 0.67, 1.6 * 10^7 0.63 against 0.69); where they
/// collide (2^23, 2^24, 2^27: streams a multiple of 2^17 bytes apart) the
/// direct one takes 2.4 to 2.7.
constexpr std::uint32_t kBufferedMinimum = 1u << 22;

}  // namespace

void sweepHistograms(const RunState& run, const std::uint32_t* a, std::uint32_t n, PassEnds& ends)
{
    std::memset(ends, 0, sizeof(PassEnds));
    for (std::uint32_t begin = 0; begin < n; begin += kSweepBlock) {
        if (run.cancel.requested()) [[unlikely]] {
            throwRunAborted();
        }
        const std::uint32_t end = n - begin < kSweepBlock ? n : begin + kSweepBlock;
        for (std::uint32_t k = begin; k < end; ++k) {
            const std::uint32_t value = a[k];
            ++ends[0][value & 0xff];
            ++ends[1][(value >> 8) & 0xff];
            ++ends[2][(value >> 16) & 0xff];
            ++ends[3][value >> 24];
        }
    }
    for (auto& pass : ends) {
        for (std::uint32_t c = 1; c < kBuckets; ++c) {
            pass[c] += pass[c - 1];
        }
    }
}

Scatter chooseScatter(std::uint32_t n)
{
    return n < kBufferedMinimum ? Scatter::Direct : Scatter::Buffered;
}

namespace {

/// The highest filled slot, plus one, of a buffer whose lowest position in
/// the destination is `biased`.
std::uint32_t filledTop(std::uint32_t biased) noexcept
{
    return (biased - 1) % kBufferElements + 1;
}

}  // namespace

BufferedScatter::BufferedScatter(std::uint32_t* destination, const std::uint32_t (&ends)[kBuckets],
                                 BucketBuffers& buffers) noexcept
    : destination(destination),
      slots(&buffers.slots[0][0]),
      misalignment(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(destination) % sizeof(buffers.slots[0]) /
                                              sizeof(std::uint32_t)))
{
    for (std::uint32_t bucket = 0; bucket < kBuckets; ++bucket) {
        written[bucket] = ends[bucket] + misalignment;
        cursor[bucket] = bucket * kBufferElements + filledTop(written[bucket]);
    }
}

void BufferedScatter::flush(std::uint32_t at) noexcept
{
    const std::uint32_t bucket = at / kBufferElements;
    const std::uint32_t biased = written[bucket] - filledTop(written[bucket]);
    const std::uint32_t from = biased - misalignment;
    const std::uint32_t to = written[bucket] - misalignment;
    written[bucket] = biased;
    cursor[bucket] += kBufferElements;
#if defined(__SSE2__)
    // A whole aligned buffer with streaming stores: plain stores read every
    // line first and collide in the cache again (17 ns per element at 2^24).
    if (to - from == kBufferElements) [[likely]] {
        const auto* in = reinterpret_cast<const __m128i*>(slots + at);
        auto* out = reinterpret_cast<__m128i*>(destination + from);
        for (std::uint32_t q = 0; q < kBufferElements / 4; ++q) {
            _mm_stream_si128(out + q, _mm_load_si128(in + q));
        }
        return;
    }
#endif
    std::memcpy(destination + from, slots + at, (to - from) * sizeof(std::uint32_t));
}

void BufferedScatter::finish() noexcept
{
    for (std::uint32_t bucket = 0; bucket < kBuckets; ++bucket) {
        const std::uint32_t slot = cursor[bucket] - bucket * kBufferElements;
        const std::uint32_t pending = filledTop(written[bucket]) - slot;
        if (pending != 0) {
            const std::uint32_t to = written[bucket] - misalignment;
            std::memcpy(destination + to - pending, slots + bucket * kBufferElements + slot,
                        pending * sizeof(std::uint32_t));
        }
    }
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

}  // namespace bucket_detail

VELMORA_DEFINE_SORT_VARIANTS(combsort)
VELMORA_DEFINE_SORT_VARIANTS(bucketsort)

}  // namespace velmora
