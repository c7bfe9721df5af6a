#pragma once
// The exchange sorts: Bubblesort, Extended Bubblesort, Shakersort and
// Ripplesort. Each sorts a[0, n) in place by swapping two elements at a time;
// every test is a strict greater-than on unsigned values, so equal elements
// never swap. n may be up to 2^30: no position below exceeds n.

#include <cstdint>

#include "algorithms/sort_steps.h"
#include "engine/run_state.h"

namespace velmora {

/// n - 1 forward passes, each one pair shorter; no early end.
template <HookPolicy Hooks>
void bubblesort(Hooks& policy, std::uint32_t* a, std::uint32_t n)
{
    withLoopHooks(policy, [&](auto& hooks) __attribute__((always_inline)) {
        for (std::uint32_t last = n == 0 ? 0 : n - 1; last >= 1; --last) {
            hooks.pacePass();
            for (std::uint32_t i = 0; i < last; ++i) {
                steps::compare(hooks, i, i + 1);
                if (a[i] > a[i + 1]) {
                    steps::swapElements(hooks, a, i, i + 1);
                }
            }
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
            hooks.pacePass();
            swapped = false;
            for (std::uint32_t i = 0; i < last; ++i) {
                steps::compare(hooks, i, i + 1);
                if (a[i] > a[i + 1]) {
                    steps::swapElements(hooks, a, i, i + 1);
                    swapped = true;
                }
            }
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
            hooks.pacePass();
            bool swapped = false;
            for (std::uint32_t i = k - 1; i <= hi; ++i) {
                steps::compare(hooks, i, i + 1);
                if (a[i] > a[i + 1]) {
                    steps::swapElements(hooks, a, i, i + 1);
                    swapped = true;
                }
            }
            if (!swapped) {
                return;
            }
            swapped = false;
            // lo >= 1, so j - 1 never wraps.
            for (std::uint32_t j = hi; j >= lo; --j) {
                steps::compare(hooks, j, j - 1);
                if (a[j - 1] > a[j]) {
                    steps::swapElements(hooks, a, j, j - 1);
                    swapped = true;
                }
            }
            if (!swapped) {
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
            hooks.pacePass();
            for (std::uint32_t j = i + 1; j < n; ++j) {
                steps::compare(hooks, j, i);
                if (a[i] > a[j]) {
                    steps::swapElements(hooks, a, i, j);
                }
            }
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
