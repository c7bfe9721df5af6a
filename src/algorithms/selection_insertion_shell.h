#pragma once
// Selectionsort, Insertionsort and Shellsort. Selectionsort swaps the minimum
// into place; the other two hold one key outside the array and move elements
// one write at a time, counting every write, the placement of a key that did
// not move included. Unsigned order; n may be up to 2^30.

#include <cstdint>

#include "algorithms/sort_steps.h"
#include "engine/run_state.h"

namespace velmora {

/// n - 1 passes; pass i finds the first of the smallest elements of a[i, n)
/// and swaps it to position i when it is not there already.
template <HookPolicy Hooks>
void selectionsort(Hooks& policy, std::uint32_t* a, std::uint32_t n)
{
    withLoopHooks(policy, [&](auto& hooks) __attribute__((always_inline)) {
        for (std::uint32_t i = 0; i + 1 < n; ++i) {
            hooks.pacePass();
            std::uint32_t m = i;
            // The scan writes nothing, so the minimum's value can stay at hand:
            // reading a[m] afresh would make every step wait for the load that
            // the previous step's choice of m selects.
            std::uint32_t minimum = a[m];
            for (std::uint32_t j = i + 1; j < n; ++j) {
                steps::compare(hooks, j, m);
                if (minimum > a[j]) {
                    m = j;
                    minimum = a[j];
                }
            }
            if (m != i) {
                steps::swapElements(hooks, a, m, i);
            }
        }
    });
}

/// Moves the key a[i] down past the larger elements `gap` apart and writes it
/// back where the scan ended, which is counted also when it did not move.
/// Comparisons show the scanned position and the key's starting position i.
/// Equal elements keep their order.
template <HookPolicy Hooks>
inline void insertKey(Hooks& hooks, std::uint32_t* a, std::uint32_t i, std::uint32_t gap)
{
    const std::uint32_t key = a[i];
    std::uint32_t pos = i;
    while (pos >= gap) {
        const std::uint32_t j = pos - gap;
        steps::compare(hooks, j, i);
        if (a[j] <= key) {
            break;
        }
        steps::writeElement(hooks, a, pos, a[j]);
        pos = j;
    }
    steps::writeElement(hooks, a, pos, key);
}

/// One pass pause per key; each key is inserted with gap 1.
template <HookPolicy Hooks>
void insertionsort(Hooks& policy, std::uint32_t* a, std::uint32_t n)
{
    withLoopHooks(policy, [&](auto& hooks) __attribute__((always_inline)) {
        for (std::uint32_t i = 1; i < n; ++i) {
            hooks.pacePass();
            insertKey(hooks, a, i, 1);
        }
    });
}

/// Each Shellsort gap is four times the next smaller one plus one: 1, 5, 21,
/// 85, ... The factor gives few gaps and a short gap-1 pass on random data.
inline constexpr unsigned kShellGapShift = 2;

/// The first value of 5, 21, 85, ... that is not below n; Shellsort's gaps are
/// the values below it. 64 bits, because for n beyond 1,431,655,765 it would
/// not fit 32.
constexpr std::uint64_t shellStartValue(std::uint32_t n) noexcept
{
    std::uint64_t value = 1;
    do {
        value = (value << kShellGapShift) + 1;
    } while (value < n);
    return value;
}

/// Gaps 1, 5, 21, ... below n, largest first, one pass pause per gap.
template <HookPolicy Hooks>
void shellsort(Hooks& policy, std::uint32_t* a, std::uint32_t n)
{
    withLoopHooks(policy, [&](auto& hooks) __attribute__((always_inline)) {
        std::uint64_t value = shellStartValue(n);
        while (value != 1) {
            hooks.pacePass();
            value >>= kShellGapShift;
            const auto gap = static_cast<std::uint32_t>(value);
            for (std::uint32_t i = gap; i < n; ++i) {
                insertKey(hooks, a, i, gap);
            }
        }
    });
}

/// The catalogue variants: counting, drawing and pacing; counting only; neither.
void selectionsortAnimated(RunState& run, std::uint32_t* a, std::uint32_t n);
void selectionsortBenchmark(RunState& run, std::uint32_t* a, std::uint32_t n);
void selectionsortPlain(RunState& run, std::uint32_t* a, std::uint32_t n);
void insertionsortAnimated(RunState& run, std::uint32_t* a, std::uint32_t n);
void insertionsortBenchmark(RunState& run, std::uint32_t* a, std::uint32_t n);
void insertionsortPlain(RunState& run, std::uint32_t* a, std::uint32_t n);
void shellsortAnimated(RunState& run, std::uint32_t* a, std::uint32_t n);
void shellsortBenchmark(RunState& run, std::uint32_t* a, std::uint32_t n);
void shellsortPlain(RunState& run, std::uint32_t* a, std::uint32_t n);

}  // namespace velmora
