#pragma once
// The merge sorts: 2-Way Mergesort (top-down), Straight 2-Way Mergesort
// (bottom-up) and Natural 2-Way Mergesort (merges the ascending runs it
// finds). Each is written once over a hook policy of engine/hooks.h;
// merge_sorts.cpp instantiates the animated, benchmark and plain variants.
//
// All three are stable and share mergeRuns, which merges through one scratch
// block of n elements taken by the scratch protocol. Counting: a merge step
// counts one comparison and one exchange (the write into the block); every
// write back into the array counts one exchange and is drawn and paced;
// writes into the block are neither drawn nor paced.

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "algorithms/sort_steps.h"
#include "engine/memory/scratch.h"
#include "engine/run/run_control.h"
#include "engine/run/run_state.h"

namespace velmora {

namespace merge_detail {

/// One merge step without a branch: returns the smaller of a[left] and
/// a[right] (the left one of two equal ones: the same value) and moves the
/// cursor it came from, by the outcome as a number.
[[gnu::always_inline]] inline std::uint32_t takeSmaller(const std::uint32_t* a, std::uint32_t& left,
                                                        std::uint32_t& right)
{
    const std::uint32_t fromLeft = a[left];
    const std::uint32_t fromRight = a[right];
    const std::uint32_t rightFirst = steps::aboveAsNumber(fromLeft, fromRight);
    const std::uint32_t smaller = std::min(fromLeft, fromRight);
    right += rightFirst;
    left += rightFirst ^ 1;
    return smaller;
}

/// Merges the ascending runs a[lo..mid] and a[mid+1..hi] (lo <= mid < hi)
/// stably into a[lo..hi]. The elements the merge steps take go to
/// scratch[0, 1, ...]; a leftover right run already stands in place and is
/// not touched, a leftover left run is shifted to the top of the range.
/// Aligned so that the merge loop's place against the 64-byte fetch blocks is
/// fixed by this code alone: left to what is linked before it, the speed of
/// the loop moves by several percent.
///
/// Under a policy that draws nothing, a merge that cannot reach the next
/// publication runs uncounted and is counted once from how far its cursors
/// went: s merge steps (one comparison and one block write each), the k
/// elements of a leftover left run shifted, and the s writes back give s
/// comparisons and 2s + k exchanges. Fewer than 3(hi - lo + 1) counts in
/// all, so no publication and no cancel test is passed over. A merge that
/// may reach one runs in pieces that end where it falls.
template <HookPolicy Hooks>
[[gnu::aligned(64)]] void mergeRuns(Hooks& policy, std::uint32_t* __restrict a, std::uint32_t* __restrict scratch,
                                    std::uint32_t lo, std::uint32_t mid, std::uint32_t hi)
{
    if constexpr (CountsInBlocks<Hooks>) {
        if (policy.stepsBeforePublish(3) > hi - lo) [[likely]] {
            std::uint32_t left = lo;
            std::uint32_t right = mid + 1;
            std::uint32_t slot = 0;
            // Without branches, as below; the two run ends tested at every step.
            while (left <= mid && right <= hi) {
                scratch[slot++] = takeSmaller(a, left, right);
            }
            // What is left of the left run goes to the top of the range.
            const std::uint32_t shifted = left <= mid ? mid + 1 - left : 0;
            std::copy_backward(a + left, a + left + shifted, a + hi + 1);
            std::copy_n(scratch, slot, a + lo);
            policy.countSteps(slot, std::uint64_t{2} * slot + shifted);
            return;
        }
    }
    withLoopHooks(policy, [&](auto& hooks) __attribute__((always_inline)) {
        std::uint32_t left = lo;
        std::uint32_t right = mid + 1;
        std::uint32_t slot = 0;
        // a[lo, bound) receives the block's contents once the merge steps are done.
        std::uint32_t bound;
        if constexpr (CountsInBlocks<std::remove_reference_t<decltype(hooks)>>) {
            // Without branches: on random data which run gives the next
            // element is a coin toss that a branch would mispredict every
            // other step. A piece is no longer than either run's rest, so no
            // run ends inside it; the loop below takes over at a run's end.
            while (left <= mid && right <= hi) {
                const std::uint32_t length = std::min({hooks.stepsBeforePublish(2), mid + 1 - left, hi + 1 - right});
                for (std::uint32_t* out = scratch + slot; out != scratch + slot + length; ++out) {
                    *out = takeSmaller(a, left, right);
                }
                slot += length;
                hooks.countSteps(length, length);
            }
        }
        for (;;) {
            if (left > mid) {
                bound = right;
                break;
            }
            if (right > hi) {
                // Top down, so that no leftover element is overwritten before it moves.
                std::uint32_t destination = hi + 1;
                VELMORA_SITE(hooks, Site::Shift);
                for (std::uint32_t source = mid + 1; source-- > left;) {
                    --destination;
                    steps::writeElement(hooks, a, destination, a[source]);
                }
                bound = destination;
                break;
            }
            VELMORA_SITE(hooks, Site::Compare);
            steps::compareAndMoveAside(hooks, left, right, [&] {
                // Only a strictly smaller right element goes first: equal keys keep their order.
                if (a[left] > a[right]) {
                    scratch[slot] = a[right++];
                } else {
                    scratch[slot] = a[left++];
                }
                ++slot;
            });
        }
        VELMORA_SITE(hooks, Site::Place);
        steps::copyElements(hooks, a, lo, scratch, bound - lo);
    });
}

/// How far a merge's cursors went: the merge steps made and the elements of
/// a leftover left run shifted to the top of the range.
struct MergeTravel {
    std::uint32_t steps;
    std::uint32_t shifted;
};

/// mergeRuns bare, counting nothing: the same steps, writes and order.
/// Out of line and aligned, one piece of code for the plain and the
/// benchmark policies, so that where the merge loop lies is fixed by this
/// code alone.
[[gnu::noinline, gnu::aligned(64)]] inline MergeTravel mergeSteps(std::uint32_t* __restrict a,
                                                                  std::uint32_t* __restrict scratch, std::uint32_t lo,
                                                                  std::uint32_t mid, std::uint32_t hi)
{
    std::uint32_t left = lo;
    std::uint32_t right = mid + 1;
    std::uint32_t slot = 0;
    while (left <= mid && right <= hi) {
        scratch[slot++] = takeSmaller(a, left, right);
    }
    const std::uint32_t shifted = left <= mid ? mid + 1 - left : 0;
    std::copy_backward(a + left, a + left + shifted, a + hi + 1);
    std::copy_n(scratch, slot, a + lo);
    return {slot, shifted};
}

/// mergeRuns inside a loop that counts through its loop hooks: for a policy
/// that draws, mergeRuns itself.
template <HookPolicy Hooks>
inline void mergeFoundRuns(Hooks& hooks, std::uint32_t* a, std::uint32_t* scratch, std::uint32_t lo, std::uint32_t mid,
                           std::uint32_t hi)
{
    mergeRuns(hooks, a, scratch, lo, mid, hi);
}

/// For a policy that draws nothing: a merge that cannot reach the next
/// publication (fewer than 3(hi - lo + 1) counts, as in mergeRuns) runs bare
/// and is counted from its cursors' travel in the loop's own counters; one
/// that may reach it goes to mergeRuns over a copy of them, so that the
/// loop's counters never leave registers.
template <CountsInBlocks Hooks>
[[gnu::always_inline]] inline void mergeFoundRuns(Hooks& hooks, std::uint32_t* a, std::uint32_t* scratch,
                                                  std::uint32_t lo, std::uint32_t mid, std::uint32_t hi)
{
    if (hooks.stepsBeforePublish(3) > hi - lo) [[likely]] {
        const MergeTravel travel = mergeSteps(a, scratch, lo, mid, hi);
        hooks.countSteps(travel.steps, std::uint64_t{2} * travel.steps + travel.shifted);
    } else {
        withLoopHooks(hooks,
                      [&](auto& copy) __attribute__((always_inline)) { mergeRuns(copy, a, scratch, lo, mid, hi); });
    }
}

/// Sorts a[lo..hi] top-down, the left half taking the middle element. The
/// depth is log2 of the range, at most 32 levels for any 32-bit count.
template <HookPolicy Hooks>
void mergeSortRange(Hooks& hooks, std::uint32_t* a, std::uint32_t* scratch, std::uint32_t lo, std::uint32_t hi)
{
    if (lo == hi) {
        return;
    }
    hooks.checkStack();
    // (lo + hi) / 2 without the sum, which could pass 2^32.
    const std::uint32_t mid = lo + (hi - lo) / 2;
    mergeSortRange(hooks, a, scratch, lo, mid);
    mergeSortRange(hooks, a, scratch, mid + 1, hi);
    VELMORA_VARIABLES(hooks, lo, mid, hi);
    mergeRuns(hooks, a, scratch, lo, mid, hi);
    VELMORA_SITE(hooks, Site::Pass);
    hooks.pacePass();
}

/// The frame all three share: a scratch block of n elements (4n bytes, in 64
/// bits) for the length of the sort. On a failed request the run's error is
/// OutOfMemory and nothing is read, written or counted.
template <HookPolicy Hooks, class Sort>
void withScratch(Hooks& hooks, std::uint32_t n, Sort sort)
{
    const ScratchBlock block(hooks.run(), std::uint64_t{n} * sizeof(std::uint32_t));
    if (!block) {
        return;
    }
    // Fewer than two elements are sorted already (and n - 1 would wrap for none).
    if (n >= 2) {
        sort(block.as<std::uint32_t>());
    }
}

}  // namespace merge_detail

/// 2-Way Mergesort: splits recursively in halves and merges them, pacing
/// after every merge at every level.
template <HookPolicy Hooks>
void twoWayMergesort(Hooks& hooks, std::uint32_t* a, std::uint32_t n)
{
    merge_detail::withScratch(
        hooks, n, [&](std::uint32_t* scratch) { merge_detail::mergeSortRange(hooks, a, scratch, 0, n - 1); });
}

/// Straight 2-Way Mergesort: passes of doubling run width from left to
/// right; a last run without a partner stays where it stands.
template <HookPolicy Hooks>
void straightTwoWayMergesort(Hooks& hooks, std::uint32_t* a, std::uint32_t n)
{
    merge_detail::withScratch(hooks, n, [&](std::uint32_t* scratch) {
        // Signed 64 bits: a pass starts one before position 0, and mid + width
        // may pass 2^32 for the largest counts.
        const std::int64_t last = std::int64_t{n} - 1;
        for (std::int64_t width = 1; width <= last; width *= 2) {
            for (std::int64_t previousEnd = -1;;) {
                const std::int64_t mid = previousEnd + width;
                if (mid >= last) {
                    break;
                }
                const std::int64_t hi = std::min(mid + width, last);
                VELMORA_VARIABLES(hooks, width, previousEnd + 1, mid, hi);
                merge_detail::mergeRuns(hooks, a, scratch, static_cast<std::uint32_t>(previousEnd + 1),
                                        static_cast<std::uint32_t>(mid), static_cast<std::uint32_t>(hi));
                VELMORA_SITE(hooks, Site::Pass);
                hooks.pacePass();
                previousEnd = hi;
            }
        }
    });
}

/// Natural 2-Way Mergesort: each pass finds pairs of ascending runs (equal
/// neighbours continue a run) and merges each pair right after finding it,
/// until one run covers the array. A pass compares every neighbouring pair
/// exactly once: a run starts right behind the element that ended the last.
///
/// The passes run over the loop hooks as a whole, so that under the
/// benchmark policy the counters stay in registers from one run and merge to
/// the next; on random data the first passes find runs of two elements or
/// so, and the work around each run is what costs.
template <HookPolicy Hooks>
void naturalTwoWayMergesort(Hooks& policy, std::uint32_t* a, std::uint32_t n)
{
    merge_detail::withScratch(policy, n, [&](std::uint32_t* scratch) {
        withLoopHooks(policy, [&](auto& hooks) __attribute__((always_inline)) {
            // A copy in this frame: g++ would load `a` from the caller's
            // frame again after every call out.
            std::uint32_t* const data = a;
            const std::uint32_t last = n - 1;
            const auto runEnd = [&](std::uint32_t start) __attribute__((always_inline)) {
                std::uint32_t end = start;
                if constexpr (CountsInBlocks<std::remove_reference_t<decltype(hooks)>>) {
                    // In pieces, each counted at once: the scan's steps, and
                    // the comparison that ended the run when one did.
                    for (;;) {
                        const std::uint32_t room = hooks.stepsBeforePublish(1);
                        // Never for a policy that never publishes: the scan
                        // then ends at a descent or at the array's end.
                        const bool cut = last - end > room;
                        const std::uint32_t stop = cut ? end + room : last;
                        // By pointer: with an index, the loop keeps both.
                        const std::uint32_t* const from = data + end;
                        const std::uint32_t* const stopAt = data + stop;
                        const std::uint32_t* at = from;
                        while (at != stopAt && !(at[1] < at[0])) {
                            ++at;
                        }
                        end += static_cast<std::uint32_t>(at - from);
                        const bool ended = at != stopAt;
                        hooks.countSteps(static_cast<std::uint64_t>(at - from) + (ended ? 1 : 0), 0);
                        if (ended || !cut) {
                            return end;
                        }
                    }
                }
                while (end < last) {
                    steps::compare(hooks, end, end + 1);
                    if (data[end + 1] < data[end]) {
                        break;
                    }
                    ++end;
                }
                return end;
            };
            // For a policy that draws nothing: both scans of a pair at once,
            // within one room before the next publication, counted once;
            // false when the run from `start` reaches the end alone. A scan
            // that reaches the room's end is counted there and goes on in
            // runEnd's pieces, so the publications fall where they did.
            const auto pairEnds = [&](auto& counting, std::uint32_t start, std::uint32_t& firstEnd,
                                      std::uint32_t& secondEnd) __attribute__((always_inline)) {
                const std::uint32_t room = counting.stepsBeforePublish(1);
                const bool cut = last - start > room;
                const std::uint32_t* const stopAt = data + (cut ? start + room : last);
                const std::uint32_t* at = data + start;
                while (at != stopAt && !(at[1] < at[0])) {
                    ++at;
                }
                if (at == stopAt) [[unlikely]] {
                    counting.countSteps(static_cast<std::uint64_t>(at - data) - start, 0);
                    if (!cut) {
                        return false;
                    }
                    firstEnd = runEnd(static_cast<std::uint32_t>(at - data));
                    if (firstEnd >= last) {
                        return false;
                    }
                    secondEnd = runEnd(firstEnd + 1);
                    return true;
                }
                firstEnd = static_cast<std::uint32_t>(at - data);
                // The second run starts behind the element that ended the first.
                ++at;
                while (at != stopAt && !(at[1] < at[0])) {
                    ++at;
                }
                // The comparisons of both scans: one for each neighbouring
                // pair up to where the second stopped, and the one that ended
                // it when one did.
                const bool ended = at != stopAt;
                counting.countSteps(static_cast<std::uint64_t>(at - data) - start + (ended ? 1 : 0), 0);
                secondEnd = static_cast<std::uint32_t>(at - data);
                if (!ended && cut) [[unlikely]] {
                    secondEnd = runEnd(secondEnd);
                }
                return true;
            };
            std::uint32_t start;
            do {
                start = 0;
                for (;;) {
                    std::uint32_t firstEnd;
                    std::uint32_t secondEnd;
                    if constexpr (CountsInBlocks<std::remove_reference_t<decltype(hooks)>>) {
                        if (!pairEnds(hooks, start, firstEnd, secondEnd)) {
                            break;
                        }
                    } else {
                        VELMORA_SITE(hooks, Site::Scan);
                        VELMORA_VARIABLES(hooks, start);
                        firstEnd = runEnd(start);
                        if (firstEnd >= last) {
                            break;
                        }
                        VELMORA_SITE(hooks, Site::ScanNext);
                        VELMORA_VARIABLES(hooks, start, firstEnd);
                        secondEnd = runEnd(firstEnd + 1);
                        VELMORA_VARIABLES(hooks, start, firstEnd, secondEnd);
                    }
                    merge_detail::mergeFoundRuns(hooks, data, scratch, start, firstEnd, secondEnd);
                    VELMORA_SITE(hooks, Site::Pass);
                    hooks.pacePass();
                    if (secondEnd >= last) {
                        break;
                    }
                    start = secondEnd + 1;
                }
                // The pass ends with the pair or lone run that reaches the end;
                // starting at 0, it is the whole array.
            } while (start != 0);
        });
    });
}

/// 2-Way Mergesort over the animated hooks: counts, draws and paces.
void twoWayMergesortAnimated(RunState& run, std::uint32_t* a, std::uint32_t n);
/// 2-Way Mergesort over the benchmark hooks: counts only.
void twoWayMergesortBenchmark(RunState& run, std::uint32_t* a, std::uint32_t n);
/// 2-Way Mergesort without counting, for the cost benchmarks.
void twoWayMergesortPlain(RunState& run, std::uint32_t* a, std::uint32_t n);

/// Straight 2-Way Mergesort over the animated hooks.
void straightTwoWayMergesortAnimated(RunState& run, std::uint32_t* a, std::uint32_t n);
/// Straight 2-Way Mergesort over the benchmark hooks.
void straightTwoWayMergesortBenchmark(RunState& run, std::uint32_t* a, std::uint32_t n);
/// Straight 2-Way Mergesort without counting.
void straightTwoWayMergesortPlain(RunState& run, std::uint32_t* a, std::uint32_t n);

/// Natural 2-Way Mergesort over the animated hooks.
void naturalTwoWayMergesortAnimated(RunState& run, std::uint32_t* a, std::uint32_t n);
/// Natural 2-Way Mergesort over the benchmark hooks.
void naturalTwoWayMergesortBenchmark(RunState& run, std::uint32_t* a, std::uint32_t n);
/// Natural 2-Way Mergesort without counting.
void naturalTwoWayMergesortPlain(RunState& run, std::uint32_t* a, std::uint32_t n);

}  // namespace velmora
