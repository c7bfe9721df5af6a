#include "algorithms/comb_bucket_sorts.h"

#include <algorithm>
#include <cstring>

namespace velmora {

namespace bucket_detail {

namespace {

/// Below this many elements (32 MiB, the last level cache) the direct
/// scatter's streams stay in the cache, whatever their spacing.
constexpr std::uint32_t kBufferedMinimum = 1u << 23;
/// The period, in bytes, in which the bucket streams' starting addresses
/// collide: 2^24 - 4096 elements, whose streams start 64 bytes short of
/// multiples of 2^18 bytes apart, collapse (12.1 ns per element direct)
/// like 2^23 and 2^24 themselves; 2^24 - 2^18 and 3 * 2^22 do not (4.8, 4.9).
constexpr std::uint32_t kCollisionPeriod = 1u << 17;
/// The streams collide when their starts, n / 256 elements apart, fall
/// within this many bytes of a multiple of the period: 256 streams then lie
/// within 64 KiB of it. 2^24 - 8192 elements (128 bytes off) ran at 7.2 ns
/// per element direct, 2^24 - 16384 (256 bytes off) at 4.5.
constexpr std::uint32_t kCollisionDistance = 256;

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
    if (n < kBufferedMinimum) {
        return Scatter::Direct;
    }
    const std::uint64_t stride = std::uint64_t{n} * sizeof(std::uint32_t) / kBuckets;
    const std::uint64_t offset = stride % kCollisionPeriod;
    const std::uint64_t distance = std::min(offset, kCollisionPeriod - offset);
    return distance < kCollisionDistance ? Scatter::Buffered : Scatter::Direct;
}

void writePartBuffer(std::uint32_t* destination, const std::uint32_t* buffer, std::uint32_t slot,
                     std::uint32_t from, std::uint32_t to) noexcept
{
    std::memcpy(destination + from, buffer + slot, (to - from) * sizeof(std::uint32_t));
}

void fenceStreams() noexcept
{
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

}  // namespace bucket_detail

VELMORA_DEFINE_SORT_VARIANTS(combsort)
VELMORA_DEFINE_SORT_VARIANTS(bucketsort)

}  // namespace velmora
