#pragma once
// Combsort (a gapped exchange sort whose gap shrinks by 1.3 per pass) and
// Bucketsort (four stable distribution passes, least significant byte first).
// Each is written once over a hook policy of engine/hooks.h;
// comb_bucket_sorts.cpp instantiates the animated, benchmark and plain
// variants. Both order by unsigned value; n may be up to 2^30.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>

#include "algorithms/sort_steps.h"
#include "engine/memory/scratch.h"
#include "engine/run/run_state.h"

namespace velmora {

/// Combsort's shrink factor, held in single precision: for large gaps its
/// value, 1.2999999523162841796875, gives other gaps than an exact 1.3.
inline constexpr float kCombShrinkFactor = 1.3f;

/// The gap of the pass after one with `gap` (>= 1): the nearest integer to
/// gap / factor in double precision, minus one, and never below 1. The
/// quotient is never halfway between two integers, so the rounding mode does
/// not matter.
inline std::uint32_t nextCombGap(std::uint32_t gap)
{
    const long shrunk = std::lround(static_cast<double>(gap) / static_cast<double>(kCombShrinkFactor)) - 1;
    return shrunk < 1 ? 1 : static_cast<std::uint32_t>(shrunk);
}

namespace comb_detail {

/// One Combsort pass: compares each pair (i, i + gap), i < n - gap, and
/// swaps it when out of order, the element at i + gap shown first. Returns
/// whether it swapped.
template <HookPolicy Hooks>
inline bool combPass(Hooks& hooks, std::uint32_t* a, std::uint32_t n, std::uint32_t gap)
{
    bool swapped = false;
    for (std::uint32_t i = 0; i < n - gap; ++i) {
        VELMORA_SITE(hooks, Site::Compare);
        steps::compare(hooks, i, i + gap);
        if (a[i] > a[i + gap]) {
            VELMORA_SITE(hooks, Site::Swap);
            steps::swapElements(hooks, a, i + gap, i);
            swapped = true;
        }
    }
    return swapped;
}

/// combPass for a policy that draws nothing, in counted pieces and without
/// branches: while the gap is large, a swap is a coin toss that a branch
/// would mispredict every other step.
template <CountsInBlocks Hooks>
inline bool combPass(Hooks& hooks, std::uint32_t* a, std::uint32_t n, std::uint32_t gap)
{
    const auto piece = [&](std::uint32_t done, std::uint32_t length) __attribute__((always_inline)) {
        std::uint32_t swaps = 0;
        for (std::uint32_t* p = a + done; p < a + done + length; ++p) {
            const std::uint32_t low = p[0];
            const std::uint32_t high = p[gap];
            swaps += low > high ? 1 : 0;
            p[0] = std::min(low, high);
            p[gap] = std::max(low, high);
        }
        return swaps;
    };
    return steps::comparePieces(hooks, n - gap, piece) != 0;
}

}  // namespace comb_detail

/// Combsort: passes over all pairs gap apart, the first gap derived from n,
/// until a pass at gap 1 makes no swap. Equal elements never swap. One pass
/// pause at the end of every pass.
template <HookPolicy Hooks>
void combsort(Hooks& policy, std::uint32_t* a, std::uint32_t n)
{
    if (n < 2) {
        return;
    }
    withLoopHooks(policy, [&](auto& hooks) __attribute__((always_inline)) {
        std::uint32_t gap = n;
        bool swapped;
        do {
            gap = nextCombGap(gap);
            VELMORA_VARIABLES(hooks, gap);
            swapped = comb_detail::combPass(hooks, a, n, gap);
            VELMORA_SITE(hooks, Site::Pass);
            hooks.pacePass();
        } while (swapped || gap > 1);
    });
}

namespace bucket_detail {

/// Number of byte values, one counter each.
inline constexpr std::uint32_t kBuckets = 256;
/// The distribution passes, one per byte of a value.
inline constexpr std::uint32_t kPasses = 4;
/// Elements of the one histogram sweep between two tests of the cancel flag
/// (a fraction of a millisecond; the sweep of 2^30 elements takes 0.3 s).
inline constexpr std::uint32_t kSweepBlock = 1u << 16;
/// Elements of a bucket's buffer in the buffered scatter, 8 KiB: 128 cache
/// lines streamed to the destination at once. The 256 buffers (2 MiB, on
/// the heap) live in the second and third level caches, each bucket's
/// current line in the first. One pass at 2^24 elements, pinned, pages
/// there, with the flush out of line: 512 bytes 0.89 ns per element,
/// 1 KiB 0.83, 2 KiB 0.76, 4 KiB 0.69, 8 KiB 0.61, 16 KiB 0.69, 32 KiB 0.72.
inline constexpr std::uint32_t kBufferElements = 8192 / sizeof(std::uint32_t);

/// One stable distribution pass of source[0, n) into destination by the byte
/// at `shift`: the source is walked from its end and every bucket filled from
/// its end. Every placement counts one exchange; only placements into the
/// array (`intoArray`) are drawn and paced. The animated variant's form, each
/// step seen in order.
template <bool intoArray, HookPolicy Hooks>
void distributeByByte(Hooks& policy, const std::uint32_t* __restrict source, std::uint32_t* __restrict destination,
                      std::uint32_t n, std::uint32_t shift)
{
    withLoopHooks(policy, [&](auto& hooks) __attribute__((always_inline)) {
        std::uint32_t ends[kBuckets] = {};
        for (std::uint32_t k = 0; k < n; ++k) {
            ++ends[(source[k] >> shift) & (kBuckets - 1)];
        }
        for (std::uint32_t c = 1; c < kBuckets; ++c) {
            ends[c] += ends[c - 1];
        }
        for (std::uint32_t k = n; k-- > 0;) {
            const std::uint32_t value = source[k];
            const std::uint32_t position = --ends[(value >> shift) & (kBuckets - 1)];
            if constexpr (intoArray) {
                VELMORA_SITE(hooks, Site::Place);
                VELMORA_VARIABLES(hooks, shift / 8);
                steps::writeElement(hooks, destination, position, value);
            } else {
                destination[position] = value;
                hooks.countExchange();
            }
        }
    });
}

/// The byte histograms of all four passes, bucket ends (inclusive prefix
/// sums) per pass.
using PassEnds = std::uint32_t[kPasses][kBuckets];

/// How the scatter of one pass writes its destination.
enum class Scatter : std::uint8_t {
    /// Every placement stored where it goes.
    Direct,
    /// Placements gathered per bucket in a buffer and written a whole
    /// buffer at a time past the cache.
    Buffered,
};

/// The ends of every pass from one sweep over a[0, n): the byte values of a
/// permutation are those of the array, so each pass's histogram is known
/// before the first one moves anything. Tests the cancel flag every
/// kSweepBlock elements.
void sweepHistograms(const RunState& run, const std::uint32_t* a, std::uint32_t n, PassEnds& ends);

/// The scatter form for a pass over n elements: Direct while the array and
/// the scratch block stay in the last level cache, Buffered beyond it, where
/// it is the faster one and the 256 write streams may collide (see the
/// .cpp).
Scatter chooseScatter(std::uint32_t n);

/// The buckets' buffers of the buffered scatter (2 MiB: too much for the
/// worker's stack).
struct alignas(64) BucketBuffers {
    std::uint32_t slots[kBuckets][kBufferElements];
};

/// The bookkeeping of one buffered scatter pass. Position p lies in slot
/// (p + misalignment) % kBufferElements of its bucket's buffer; slot 0
/// starts an aligned stretch of the destination. Per bucket, `written` is
/// the lowest position already in the destination, biased by the
/// misalignment, and `cursor` the next filled slot counted over all the
/// buffers at once: a placement costs what a direct one costs, plus the
/// test for slot 0. The bucket's buffer holds the slots from the cursor's
/// up to filledTop(written).
struct BufferedScatter {
    /// Starts a pass into `destination` with the pass's bucket ends.
    BufferedScatter(std::uint32_t* destination, const std::uint32_t (&ends)[kBuckets], BucketBuffers& buffers) noexcept;
    /// Writes a full buffer, whose last placement went to `at` (slot 0 of
    /// bucket at / kBufferElements), past the cache; kept out of the
    /// placement loop, which it would otherwise crowd (2^24 elements: 0.74
    /// against 0.60 ns per element and pass).
    [[gnu::noinline]] void flush(std::uint32_t at) noexcept;
    /// Writes what the buffers still hold and orders the pass's streaming
    /// stores before whatever comes next.
    void finish() noexcept;

    std::uint32_t* destination;
    std::uint32_t* slots;
    std::uint32_t misalignment;
    std::uint32_t written[kBuckets];
    std::uint32_t cursor[kBuckets];
};

/// The pass of distributeByByte for the policies that count in blocks, with
/// the ends known in advance: the same placements, the same counts,
/// published where one by one counting would publish (and the cancel seen
/// there). The buffered scatter needs `bufferSpace`.
template <CountsInBlocks Hooks>
void distributeInBlocks(Hooks& policy, const std::uint32_t* __restrict source, std::uint32_t* __restrict destination,
                        std::uint32_t n, std::uint32_t shift, const std::uint32_t (&passEnds)[kBuckets],
                        Scatter scatter, BucketBuffers* bufferSpace)
{
    std::uint32_t k = n;
    if (scatter == Scatter::Direct) {
        std::uint32_t ends[kBuckets];
        std::copy(passEnds, passEnds + kBuckets, ends);
        withLoopHooks(policy, [&](auto& hooks) __attribute__((always_inline)) {
            hooks.countExchanges(n, [&](std::uint32_t, std::uint32_t piece) __attribute__((always_inline)) {
                for (const std::uint32_t stop = k - piece; k != stop;) {
                    const std::uint32_t value = source[--k];
                    destination[--ends[(value >> shift) & (kBuckets - 1)]] = value;
                }
            });
        });
        return;
    }
    BufferedScatter state(destination, passEnds, *bufferSpace);
    std::uint32_t* const slots = state.slots;
    // The byte's shift as a constant: one instruction less per element.
    const auto scatterByByte = [&](auto byteShift) __attribute__((always_inline)) {
        withLoopHooks(policy, [&](auto& hooks) __attribute__((always_inline)) {
            hooks.countExchanges(n, [&](std::uint32_t, std::uint32_t piece) __attribute__((always_inline)) {
                const std::uint32_t* next = source + k;
                for (const std::uint32_t* const stop = next - piece; next != stop;) {
                    const std::uint32_t value = *--next;
                    const std::uint32_t bucket = (value >> byteShift()) & (kBuckets - 1);
                    const std::uint32_t at = --state.cursor[bucket];
                    slots[at] = value;
                    if (at % kBufferElements == 0) [[unlikely]] {
                        state.flush(at);
                    }
                }
                k -= piece;
            });
        });
    };
    switch (shift) {
    case 0: scatterByByte(std::integral_constant<std::uint32_t, 0>{}); break;
    case 8: scatterByByte(std::integral_constant<std::uint32_t, 8>{}); break;
    case 16: scatterByByte(std::integral_constant<std::uint32_t, 16>{}); break;
    default: scatterByByte(std::integral_constant<std::uint32_t, 24>{}); break;
    }
    state.finish();
}

/// Bucketsort's four passes for the policies that count in blocks, each pass
/// in the given scatter form or, by default, the one chooseScatter picks.
template <CountsInBlocks Hooks>
void bucketsortInBlocks(Hooks& hooks, std::uint32_t* a, std::uint32_t* buffer, std::uint32_t n,
                        const Scatter* forced = nullptr)
{
    PassEnds ends;
    sweepHistograms(hooks.run(), a, n, ends);
    Scatter scatter = forced != nullptr ? *forced : chooseScatter(n);
    // Without room for the buffers the direct scatter does the same work.
    const std::unique_ptr<BucketBuffers> buffers(scatter == Scatter::Buffered ? new (std::nothrow) BucketBuffers
                                                                              : nullptr);
    if (buffers == nullptr) {
        scatter = Scatter::Direct;
    }
    for (std::uint32_t pass = 0; pass < kPasses; ++pass) {
        const bool intoArray = pass % 2 == 1;
        const std::uint32_t* source = intoArray ? buffer : a;
        std::uint32_t* destination = intoArray ? a : buffer;
        distributeInBlocks(hooks, source, destination, n, 8 * pass, ends[pass], scatter, buffers.get());
    }
}

}  // namespace bucket_detail

/// Bucketsort: bytes 0 and 2 are distributed from the array into a scratch
/// block of n elements (4n bytes, computed in 64 bits), bytes 1 and 3 back
/// into the array, always all four. Exactly 4n exchanges, no comparison. On
/// a failed request the run's error is OutOfMemory and nothing is read,
/// written or counted. The policies that draw nothing take the same passes
/// with the four histograms from one sweep and, beyond the last level
/// cache, a buffered scatter (bench_bucketsort: 3.0 to 3.5 times faster at
/// 2^24 to 2^30 elements, where the bucket streams collide); the animated
/// variant sees every step of the plain form.
template <HookPolicy Hooks>
void bucketsort(Hooks& hooks, std::uint32_t* a, std::uint32_t n)
{
    const ScratchBlock block(hooks.run(), std::uint64_t{n} * sizeof(std::uint32_t));
    if (!block) {
        return;
    }
    std::uint32_t* const buffer = block.as<std::uint32_t>();
    if constexpr (CountsInBlocks<Hooks>) {
        bucket_detail::bucketsortInBlocks(hooks, a, buffer, n);
    } else {
        bucket_detail::distributeByByte<false>(hooks, a, buffer, n, 0);
        bucket_detail::distributeByByte<true>(hooks, buffer, a, n, 8);
        bucket_detail::distributeByByte<false>(hooks, a, buffer, n, 16);
        bucket_detail::distributeByByte<true>(hooks, buffer, a, n, 24);
    }
}

/// Combsort over the animated hooks: counts, draws and paces.
void combsortAnimated(RunState& run, std::uint32_t* a, std::uint32_t n);
/// Combsort over the benchmark hooks: counts only.
void combsortBenchmark(RunState& run, std::uint32_t* a, std::uint32_t n);
/// Combsort without counting, for the cost benchmarks.
void combsortPlain(RunState& run, std::uint32_t* a, std::uint32_t n);

/// Bucketsort over the animated hooks.
void bucketsortAnimated(RunState& run, std::uint32_t* a, std::uint32_t n);
/// Bucketsort over the benchmark hooks.
void bucketsortBenchmark(RunState& run, std::uint32_t* a, std::uint32_t n);
/// Bucketsort without counting.
void bucketsortPlain(RunState& run, std::uint32_t* a, std::uint32_t n);

}  // namespace velmora
