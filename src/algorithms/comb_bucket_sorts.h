#pragma once
// Combsort (a gapped exchange sort whose gap shrinks by 1.3 per pass) and
// Bucketsort (four stable distribution passes, least significant byte first).
// Each is written once over a hook policy of engine/hooks.h;
// comb_bucket_sorts.cpp instantiates the animated, benchmark and plain
// variants. Both order by unsigned value; n may be up to 2^30.

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <cstdint>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "algorithms/sort_steps.h"
#include "engine/run_state.h"
#include "engine/scratch.h"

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
        steps::compare(hooks, i, i + gap);
        if (a[i] > a[i + gap]) {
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
            swapped = comb_detail::combPass(hooks, a, n, gap);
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
/// Elements of a bucket's buffer in the buffered scatter, 1 KiB: sixteen
/// cache lines written at once. The 256 buffers (256 KiB, on the heap) stay
/// in the second level cache; one line each made 2^24 elements 7.2 ns per
/// element, two 6.1, four 6.0, eight 5.8, sixteen 5.6 (bench_bucketsort);
/// with the slot cursors below and the scratch touched on eight cores,
/// 512 bytes 5.0, 1 KiB 4.6 to 4.7, 2 KiB 4.8.
inline constexpr std::uint32_t kBufferElements = 1024 / sizeof(std::uint32_t);

/// One stable distribution pass of source[0, n) into destination by the byte
/// at `shift`: the source is walked from its end and every bucket filled from
/// its end. Every placement counts one exchange; only placements into the
/// array (`intoArray`) are drawn and paced. The animated variant's form, each
/// step seen in order.
template <bool intoArray, HookPolicy Hooks>
void distributeByByte(Hooks& policy, const std::uint32_t* __restrict source,
                      std::uint32_t* __restrict destination, std::uint32_t n, std::uint32_t shift)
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

/// The scatter form for a pass over n elements: Buffered where the 256
/// write streams collide (see the .cpp), Direct otherwise, where the
/// buffering only costs (1.6 * 10^7 elements: 4.3 ns per element direct,
/// 5.6 buffered).
Scatter chooseScatter(std::uint32_t n);

/// Writes the slots of `buffer` from `slot` on for positions [from, to)
/// (one buffer at most) to destination with plain stores.
void writePartBuffer(std::uint32_t* destination, const std::uint32_t* buffer, std::uint32_t slot,
                     std::uint32_t from, std::uint32_t to) noexcept;

/// Writes `buffer` for positions [from, to) starting at slot 0: a whole
/// aligned buffer with streaming stores (plain stores read every line first
/// and collide in the cache again: 17 ns per element at 2^24), a part of one
/// with plain stores.
[[gnu::always_inline]] inline void flushBuffer(std::uint32_t* destination, const std::uint32_t* buffer,
                                               std::uint32_t from, std::uint32_t to) noexcept
{
#if defined(__SSE2__)
    if (to - from == kBufferElements) [[likely]] {
        const auto* in = reinterpret_cast<const __m128i*>(buffer);
        auto* out = reinterpret_cast<__m128i*>(destination + from);
        for (std::uint32_t q = 0; q < kBufferElements / 4; ++q) {
            _mm_stream_si128(out + q, _mm_load_si128(in + q));
        }
        return;
    }
#endif
    writePartBuffer(destination, buffer, 0, from, to);
}
/// Orders the streaming stores of a pass before whatever comes next.
void fenceStreams() noexcept;

/// The buckets' buffers of the buffered scatter (256 KiB: too much for the
/// worker's stack).
struct alignas(64) BucketBuffers {
    std::uint32_t slots[kBuckets][kBufferElements];
};

/// The pass of distributeByByte for the policies that count in blocks, with
/// the ends known in advance: the same placements, the same counts,
/// published where one by one counting would publish (and the cancel seen
/// there). The buffered scatter needs `bufferSpace`.
template <CountsInBlocks Hooks>
void distributeInBlocks(Hooks& policy, const std::uint32_t* __restrict source,
                        std::uint32_t* __restrict destination, std::uint32_t n, std::uint32_t shift,
                        const std::uint32_t (&passEnds)[kBuckets], Scatter scatter, BucketBuffers* bufferSpace)
{
    std::uint32_t ends[kBuckets];
    std::copy(passEnds, passEnds + kBuckets, ends);
    std::uint32_t k = n;
    if (scatter == Scatter::Direct) {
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
    // Position p lies in slot (p + misalignment) % kBufferElements of its
    // bucket's buffer; slot 0 starts an aligned stretch of the destination.
    // Per bucket, `written` is the lowest position already in the
    // destination, biased by the misalignment, and `cursor` the next
    // filled slot counted over all the buffers at once: a placement costs
    // what a direct one costs, plus the test for slot 0. The bucket's
    // buffer holds the slots from the cursor's up to `filledTop`.
    constexpr std::uintptr_t kBufferBytes = kBufferElements * sizeof(std::uint32_t);
    const auto misalignment = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(destination) %
                                                         kBufferBytes / sizeof(std::uint32_t));
    std::uint32_t* const slots = &bufferSpace->slots[0][0];
    const auto filledTop = [](std::uint32_t biased) { return (biased - 1) % kBufferElements + 1; };
    std::uint32_t written[kBuckets];
    std::uint32_t cursor[kBuckets];
    for (std::uint32_t bucket = 0; bucket < kBuckets; ++bucket) {
        written[bucket] = ends[bucket] + misalignment;
        cursor[bucket] = bucket * kBufferElements + filledTop(written[bucket]);
    }
    // The byte's shift as a constant: one instruction less per element.
    const auto scatterByByte = [&](auto byteShift) __attribute__((always_inline)) {
        withLoopHooks(policy, [&](auto& hooks) __attribute__((always_inline)) {
            hooks.countExchanges(n, [&](std::uint32_t, std::uint32_t piece) __attribute__((always_inline)) {
                for (const std::uint32_t stop = k - piece; k != stop;) {
                    const std::uint32_t value = source[--k];
                    const std::uint32_t bucket = (value >> byteShift()) & (kBuckets - 1);
                    const std::uint32_t at = --cursor[bucket];
                    slots[at] = value;
                    if (at % kBufferElements == 0) {
                        const std::uint32_t biased = written[bucket] - filledTop(written[bucket]);
                        flushBuffer(destination, slots + at, biased - misalignment, written[bucket] - misalignment);
                        written[bucket] = biased;
                        cursor[bucket] += kBufferElements;
                    }
                }
            });
        });
    };
    switch (shift) {
    case 0:
        scatterByByte(std::integral_constant<std::uint32_t, 0>{});
        break;
    case 8:
        scatterByByte(std::integral_constant<std::uint32_t, 8>{});
        break;
    case 16:
        scatterByByte(std::integral_constant<std::uint32_t, 16>{});
        break;
    default:
        scatterByByte(std::integral_constant<std::uint32_t, 24>{});
        break;
    }
    for (std::uint32_t bucket = 0; bucket < kBuckets; ++bucket) {
        const std::uint32_t slot = cursor[bucket] - bucket * kBufferElements;
        const std::uint32_t pending = filledTop(written[bucket]) - slot;
        if (pending != 0) {
            const std::uint32_t to = written[bucket] - misalignment;
            writePartBuffer(destination, slots + bucket * kBufferElements, slot, to - pending, to);
        }
    }
    fenceStreams();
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
    const std::unique_ptr<BucketBuffers> buffers(
        scatter == Scatter::Buffered ? new (std::nothrow) BucketBuffers : nullptr);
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
/// with the four histograms from one sweep and, where the bucket streams
/// collide in the cache, a buffered scatter (bench_bucketsort: 1.7 to 2
/// times faster at 2^24 to 2^30 elements); the animated variant sees every
/// step of the plain form.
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
