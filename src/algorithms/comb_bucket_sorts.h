#pragma once
// Combsort (a gapped exchange sort whose gap shrinks by 1.3 per pass) and
// Bucketsort (four stable distribution passes, least significant byte first).
// Each is written once over a hook policy of engine/hooks.h;
// comb_bucket_sorts.cpp instantiates the animated, benchmark and plain
// variants. Both order by unsigned value; n may be up to 2^30.

#include <cmath>
#include <cstdint>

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
            swapped = false;
            for (std::uint32_t i = 0; i < n - gap; ++i) {
                steps::compare(hooks, i, i + gap);
                if (a[i] > a[i + gap]) {
                    steps::swapElements(hooks, a, i + gap, i);
                    swapped = true;
                }
            }
            hooks.pacePass();
        } while (swapped || gap > 1);
    });
}

namespace bucket_detail {

/// Number of byte values, one counter each.
inline constexpr std::uint32_t kBuckets = 256;

/// One stable distribution pass of source[0, n) into destination by the byte
/// at `shift`: the source is walked from its end and every bucket filled from
/// its end. Every placement counts one exchange; only placements into the
/// array (`intoArray`) are drawn and paced.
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

}  // namespace bucket_detail

/// Bucketsort: bytes 0 and 2 are distributed from the array into a scratch
/// block of n elements (4n bytes, computed in 64 bits), bytes 1 and 3 back
/// into the array, always all four. Exactly 4n exchanges, no comparison. On
/// a failed request the run's error is OutOfMemory and nothing is read,
/// written or counted.
template <HookPolicy Hooks>
void bucketsort(Hooks& hooks, std::uint32_t* a, std::uint32_t n)
{
    const ScratchBlock block(hooks.run(), std::uint64_t{n} * sizeof(std::uint32_t));
    if (!block) {
        return;
    }
    std::uint32_t* const buffer = block.as<std::uint32_t>();
    bucket_detail::distributeByByte<false>(hooks, a, buffer, n, 0);
    bucket_detail::distributeByByte<true>(hooks, buffer, a, n, 8);
    bucket_detail::distributeByByte<false>(hooks, a, buffer, n, 16);
    bucket_detail::distributeByByte<true>(hooks, buffer, a, n, 24);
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
