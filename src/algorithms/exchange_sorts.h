#pragma once
// The exchange sorts: Bubblesort, Extended Bubblesort, Shakersort and
// Ripplesort. Each sorts a[0, n) in place by swapping two elements at a time;
// every test is a strict greater-than on unsigned values, so equal elements
// never swap. n may be up to 2^30: no position below exceeds n.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "algorithms/sort_steps.h"
#include "engine/run/run_state.h"

namespace velmora {

namespace exchange_detail {

/// Shakersort's backward pass: compares each pair (j - 1, j) from j = hi
/// down to lo >= 1, shown as (j, j - 1), and swaps it when out of order.
/// Returns whether it swapped.
template <HookPolicy Hooks>
inline bool backwardPass(Hooks& hooks, std::uint32_t* a, std::uint32_t lo, std::uint32_t hi)
{
    bool swapped = false;
    for (std::uint32_t j = hi; j >= lo; --j) {
        VELMORA_SITE(hooks, Site::CompareBack);
        steps::compare(hooks, j, j - 1);
        if (a[j - 1] > a[j]) {
            VELMORA_SITE(hooks, Site::SwapBack);
            steps::swapElements(hooks, a, j, j - 1);
            swapped = true;
        }
    }
    return swapped;
}

/// The steps [top - length, top) of a backward pass: compares each pair
/// (p - 1, p) from p = top down and swaps it when out of order. The smaller
/// of a pair is the next pair's upper element and stays in a register; the
/// element where the steps end is stored after them. Returns the swaps.
///
/// The swap is a branch: the carried element is the smallest of the pass so
/// far, and the branch is well predicted and cheaper than a min/max chain of
/// conditional moves (plain passes at 2 * 10^4 elements: 0.37 against 0.59 ns
/// per comparison). Such a loop runs at about one step a cycle, so where g++
/// puts it decides its speed: inlined into each sort, the same loop ran
/// 1.0 to 2.5 times as long as the plain version, by the code around it and
/// the link order. Out of line and aligned it is one piece of code for every
/// sort and policy, called once a piece.
[[gnu::noinline, gnu::aligned(64)]] inline std::uint32_t backwardSteps(std::uint32_t* top, std::size_t length)
{
    std::uint32_t swaps = 0;
    std::uint32_t high = *top;
    for (std::uint32_t* p = top; p > top - length; --p) {
        const std::uint32_t low = p[-1];
        if (low > high) {
            p[0] = low;
            ++swaps;
        } else {
            p[0] = high;
            high = low;
        }
    }
    top[-static_cast<std::ptrdiff_t>(length)] = high;
    return swaps;
}

/// The steps [bottom, bottom + length) of a forward pass, the larger element
/// carried (see backwardSteps). Returns the swaps.
[[gnu::noinline, gnu::aligned(64)]] inline std::uint32_t forwardSteps(std::uint32_t* bottom, std::size_t length)
{
    std::uint32_t swaps = 0;
    std::uint32_t low = *bottom;
    for (std::uint32_t* p = bottom; p < bottom + length; ++p) {
        const std::uint32_t high = p[1];
        if (low > high) {
            p[0] = high;
            ++swaps;
        } else {
            p[0] = low;
            low = high;
        }
    }
    bottom[length] = low;
    return swaps;
}

/// backwardPass for a policy that draws nothing, in counted pieces
/// (steps::comparePieces) of backwardSteps.
template <CountsInBlocks Hooks>
inline bool backwardPass(Hooks& hooks, std::uint32_t* a, std::uint32_t lo, std::uint32_t hi)
{
    return steps::comparePieces(hooks, hi + 1 - lo, [&](std::uint32_t done, std::uint32_t length) {
               return backwardSteps(a + hi - done, length);
           }) != 0;
}

/// Shakersort's forward pass: compares each pair (i, i + 1) from i = lo up
/// to hi and swaps it when out of order. Returns whether it swapped.
template <HookPolicy Hooks>
inline bool forwardPass(Hooks& hooks, std::uint32_t* a, std::uint32_t lo, std::uint32_t hi)
{
    bool swapped = false;
    for (std::uint32_t i = lo; i <= hi; ++i) {
        VELMORA_SITE(hooks, Site::Compare);
        steps::compare(hooks, i, i + 1);
        if (a[i] > a[i + 1]) {
            VELMORA_SITE(hooks, Site::Swap);
            steps::swapElements(hooks, a, i, i + 1);
            swapped = true;
        }
    }
    return swapped;
}

/// forwardPass for a policy that draws nothing, in counted pieces of
/// forwardSteps.
template <CountsInBlocks Hooks>
inline bool forwardPass(Hooks& hooks, std::uint32_t* a, std::uint32_t lo, std::uint32_t hi)
{
    return steps::comparePieces(hooks, hi + 1 - lo, [&](std::uint32_t done, std::uint32_t length) {
               return forwardSteps(a + lo + done, length);
           }) != 0;
}

/// Ripplesort's pass i: compares a[i] with each a[j], j in (i, n), shown as
/// (j, i), and swaps the two when a[i] is larger.
template <HookPolicy Hooks>
inline void ripplePass(Hooks& hooks, std::uint32_t* a, std::uint32_t i, std::uint32_t n)
{
    for (std::uint32_t j = i + 1; j < n; ++j) {
        VELMORA_SITE(hooks, Site::Compare);
        steps::compare(hooks, j, i);
        if (a[i] > a[j]) {
            VELMORA_SITE(hooks, Site::Swap);
            steps::swapElements(hooks, a, i, j);
        }
    }
}

/// The steps [from, from + length) of Ripplesort's pass over the element at
/// `first`: the smallest so far stays in a register and is stored at the
/// end; a swap is a branch, well predicted where the pass's outcomes repeat
/// those of the pass before (they mostly do). Out of line and aligned like
/// forwardSteps. Returns the swaps.
[[gnu::noinline, gnu::aligned(64)]] inline std::uint32_t rippleSteps(std::uint32_t* first, std::uint32_t* from,
                                                                     std::size_t length)
{
    std::uint32_t swaps = 0;
    std::uint32_t smallest = *first;
    for (std::uint32_t* p = from; p < from + length; ++p) {
        const std::uint32_t value = *p;
        if (smallest > value) {
            *p = smallest;
            smallest = value;
            ++swaps;
        }
    }
    *first = smallest;
    return swaps;
}

/// ripplePass for a policy that draws nothing, in counted pieces of rippleSteps.
template <CountsInBlocks Hooks>
inline void ripplePass(Hooks& hooks, std::uint32_t* a, std::uint32_t i, std::uint32_t n)
{
    std::uint32_t* const first = a + i;
    steps::comparePieces(hooks, n - i - 1, [&](std::uint32_t done, std::uint32_t length) {
        return rippleSteps(first, first + 1 + done, length);
    });
}

}  // namespace exchange_detail

/// n - 1 forward passes, each one pair shorter; no early end. A pass is
/// Shakersort's forward pass over [0, last): the same steps in the same
/// order.
template <HookPolicy Hooks>
void bubblesort(Hooks& policy, std::uint32_t* a, std::uint32_t n)
{
    withLoopHooks(policy, [&](auto& hooks) __attribute__((always_inline)) {
        for (std::uint32_t last = n == 0 ? 0 : n - 1; last >= 1; --last) {
            VELMORA_SITE(hooks, Site::Pass);
            VELMORA_VARIABLES(hooks, last);
            hooks.pacePass();
            exchange_detail::forwardPass(hooks, a, 0, last - 1);
        }
    });
}

/// Bubblesort that ends after the first pass (made in full) without a swap.
template <HookPolicy Hooks>
void extendedBubblesort(Hooks& policy, std::uint32_t* a, std::uint32_t n)
{
    withLoopHooks(policy, [&](auto& hooks) __attribute__((always_inline)) {
        bool swapped = true;
        for (std::uint32_t last = n == 0 ? 0 : n - 1; last >= 1 && swapped; --last) {
            VELMORA_SITE(hooks, Site::Pass);
            VELMORA_VARIABLES(hooks, last);
            hooks.pacePass();
            swapped = exchange_detail::forwardPass(hooks, a, 0, last - 1);
        }
    });
}

/// Cycles of a forward and a backward pass with both ends closing in; ends
/// after the first pass of either direction without a swap. One pass pause
/// per cycle.
template <HookPolicy Hooks>
void shakersort(Hooks& policy, std::uint32_t* a, std::uint32_t n)
{
    withLoopHooks(policy, [&](auto& hooks) __attribute__((always_inline)) {
        if (n < 2) {
            return;
        }
        const std::uint32_t mid = (n - 1) / 2;
        for (std::uint32_t k = 1; k <= n - 1 && n - 1 - k >= mid; ++k) {
            const std::uint32_t hi = n - 1 - k;
            const std::uint32_t lo = k;
            VELMORA_SITE(hooks, Site::Pass);
            VELMORA_VARIABLES(hooks, k, lo, hi);
            hooks.pacePass();
            if (!exchange_detail::forwardPass(hooks, a, k - 1, hi)) {
                return;
            }
            // lo >= 1, so j - 1 never wraps.
            if (!exchange_detail::backwardPass(hooks, a, lo, hi)) {
                return;
            }
        }
    });
}

/// n - 1 passes; pass i swaps every smaller element it meets into position i
/// at once, so afterwards a[i] is the smallest of a[i, n). No early end.
template <HookPolicy Hooks>
void ripplesort(Hooks& policy, std::uint32_t* a, std::uint32_t n)
{
    withLoopHooks(policy, [&](auto& hooks) __attribute__((always_inline)) {
        for (std::uint32_t i = 0; i + 1 < n; ++i) {
            VELMORA_SITE(hooks, Site::Pass);
            VELMORA_VARIABLES(hooks, i);
            hooks.pacePass();
            exchange_detail::ripplePass(hooks, a, i, n);
        }
    });
}

/// The catalogue variants: counting, drawing and pacing; counting only; neither.
void bubblesortAnimated(RunState& run, std::uint32_t* a, std::uint32_t n);
void bubblesortBenchmark(RunState& run, std::uint32_t* a, std::uint32_t n);
void bubblesortPlain(RunState& run, std::uint32_t* a, std::uint32_t n);
void extendedBubblesortAnimated(RunState& run, std::uint32_t* a, std::uint32_t n);
void extendedBubblesortBenchmark(RunState& run, std::uint32_t* a, std::uint32_t n);
void extendedBubblesortPlain(RunState& run, std::uint32_t* a, std::uint32_t n);
void shakersortAnimated(RunState& run, std::uint32_t* a, std::uint32_t n);
void shakersortBenchmark(RunState& run, std::uint32_t* a, std::uint32_t n);
void shakersortPlain(RunState& run, std::uint32_t* a, std::uint32_t n);
void ripplesortAnimated(RunState& run, std::uint32_t* a, std::uint32_t n);
void ripplesortBenchmark(RunState& run, std::uint32_t* a, std::uint32_t n);
void ripplesortPlain(RunState& run, std::uint32_t* a, std::uint32_t n);

}  // namespace velmora
