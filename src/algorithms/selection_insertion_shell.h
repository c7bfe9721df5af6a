#pragma once
// Selectionsort, Insertionsort and Shellsort. Selectionsort swaps the minimum
// into place; the other two hold one key outside the array and move elements
// one write at a time, counting every write, the placement of a key that did
// not move included. Unsigned order; n may be up to 2^30.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "algorithms/sort_steps.h"
#include "engine/run/run_state.h"

namespace velmora {

/// The position of the first of the smallest elements of a[i, n), i < n:
/// one comparison of each later position j with the current choice.
template <HookPolicy Hooks>
inline std::uint32_t findMinimum(Hooks& hooks, const std::uint32_t* a, std::uint32_t i, std::uint32_t n)
{
    std::uint32_t m = i;
    // The scan writes nothing, so the minimum's value can stay at hand:
    // reading a[m] afresh would make every step wait for the load that
    // the previous step's choice of m selects.
    std::uint32_t minimum = a[m];
    for (std::uint32_t j = i + 1; j < n; ++j) {
        VELMORA_SITE(hooks, Site::Compare);
        steps::compare(hooks, j, m);
        if (minimum > a[j]) {
            m = j;
            minimum = a[j];
        }
    }
    return m;
}

/// findMinimum for a policy that draws nothing: the scan runs in pieces and
/// each piece counts its length.
template <CountsInBlocks Hooks>
inline std::uint32_t findMinimum(Hooks& hooks, const std::uint32_t* a, std::uint32_t i, std::uint32_t n)
{
    std::uint32_t m = i;
    std::uint32_t minimum = a[m];
    for (std::uint32_t j = i + 1; j < n;) {
        const std::uint32_t end = j + std::min(n - j, hooks.stepsBeforePublish(1));
        const std::uint32_t length = end - j;
        for (; j < end; ++j) {
            if (minimum > a[j]) {
                m = j;
                minimum = a[j];
            }
        }
        hooks.countSteps(length, 0);
    }
    return m;
}

/// n - 1 passes; pass i finds the first of the smallest elements of a[i, n)
/// and swaps it to position i when it is not there already.
template <HookPolicy Hooks>
void selectionsort(Hooks& policy, std::uint32_t* a, std::uint32_t n)
{
    withLoopHooks(policy, [&](auto& hooks) __attribute__((always_inline)) {
        for (std::uint32_t i = 0; i + 1 < n; ++i) {
            VELMORA_SITE(hooks, Site::Pass);
            VELMORA_VARIABLES(hooks, i);
            hooks.pacePass();
            const std::uint32_t m = findMinimum(hooks, a, i, n);
            if (m != i) {
                VELMORA_SITE(hooks, Site::Swap);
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
        VELMORA_SITE(hooks, Site::Compare);
        steps::compare(hooks, j, i);
        if (a[j] <= key) {
            break;
        }
        VELMORA_SITE(hooks, Site::Shift);
        steps::writeElement(hooks, a, pos, a[j]);
        pos = j;
    }
    VELMORA_SITE(hooks, Site::Place);
    steps::writeElement(hooks, a, pos, key);
}

/// The most moves one piece of a key's scan makes between two counts: a key
/// that moves further (a long way down a descending array) has its counts
/// published and the cancel flag tested after every this many moves.
inline constexpr std::uint32_t kInsertPieceMoves = 1u << 15;

/// insertKey for a policy that draws nothing: the same comparisons and
/// writes, counted once per key (or per kInsertPieceMoves moves). A piece
/// stops at `floor`, the last position it may move from; the plain loop's own
/// test (pos >= gap) is the same test then.
template <CountsInBlocks Hooks>
inline void insertKey(Hooks& hooks, std::uint32_t* a, std::uint32_t i, std::uint32_t gap)
{
    const std::uint32_t key = a[i];
    // 64 bits: the reach may pass 2^32 for large gaps.
    const std::uint64_t reach = std::uint64_t{kInsertPieceMoves - 1} * gap;
    std::uint32_t* hole = a + i;
    for (;;) {
        const auto pos = static_cast<std::uint32_t>(hole - a);
        const std::uint32_t floor = reach + gap >= pos ? gap : static_cast<std::uint32_t>(pos - reach);
        // Pointers, as a plain loop would have them: no 32-bit position to
        // widen at every step.
        std::uint32_t* const last = a + floor;
        std::uint32_t* const start = hole;
        std::uint32_t steps = 0;
        while (hole >= last && hole[-std::ptrdiff_t{gap}] > key) {
            *hole = hole[-std::ptrdiff_t{gap}];
            hole -= gap;
            ++steps;
        }
        // With gap 1 (Insertionsort, inlined) the distance is the count and
        // the step counter goes away; a division per key would cost Shellsort
        // more than the counter.
        const auto moved = gap == 1 ? static_cast<std::uint32_t>(start - hole) : steps;
        const bool atStart = hole < a + gap;
        if (hole < last && !atStart) {
            // The piece is used up; the scan goes on after the counts.
            hooks.countSteps(moved, moved);
            continue;
        }
        // Ended by an element not above the key (a last comparison) or by the
        // array's start; the key's write is counted too.
        hooks.countSteps(moved + (atStart ? 0 : 1), moved + 1);
        *hole = key;
        return;
    }
}

/// One pass pause per key; each key is inserted with gap 1.
template <HookPolicy Hooks>
void insertionsort(Hooks& policy, std::uint32_t* a, std::uint32_t n)
{
    withLoopHooks(policy, [&](auto& hooks) __attribute__((always_inline)) {
        for (std::uint32_t i = 1; i < n; ++i) {
            VELMORA_SITE(hooks, Site::Pass);
            VELMORA_VARIABLES(hooks, i, a[i]);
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

namespace shell_detail {

/// The most moves one key's scan in a Shellsort pass makes between two
/// counts. Only a key at position (kShellKeyMoves + 1) * gap or above can move
/// further, and once the two next larger gaps' passes are done no key moves
/// more than 64 * gap + 16 times: the limit is for middle gaps of large
/// arrays (341 at 10^7 elements), and the scans of all others run uncut.
inline constexpr std::size_t kShellKeyMoves = std::size_t{1} << 14;

/// What insertKeys did: the keys [from, next) are in place; `distance` is
/// the sum of their positions' travel (gap per move), `atStart` how many of
/// them stopped at the start of their gap class, without a last comparison.
/// A scan that used up kShellKeyMoves moves of the key at `next` leaves it at
/// `hole` (else null), with the key itself in `key`.
struct KeyRun {
    std::uint32_t* next;
    std::size_t distance;
    std::size_t atStart;
    std::uint32_t* hole;
    std::uint32_t key;
};

/// Inserts the keys at [from, end), each down its class `gap` apart, and stops
/// after the key whose travel brings `distance` to `limit`. The scan is the
/// plain loop's: one bound test and one comparison per move, the key held in
/// a register. Capped, every key lies at (kShellKeyMoves + 1) * gap or above
/// and its scan stops after kShellKeyMoves moves (then it never reaches the
/// start); uncapped, the bound is the start of the class. Out of line and
/// aligned like the exchange sorts' steps, and called by the counting and
/// the plain variant alike, once per run of keys.
template <bool kCapped>
[[gnu::noinline, gnu::aligned(64)]] inline KeyRun insertKeys(std::uint32_t* a, std::size_t gap, std::uint32_t* from,
                                                             std::uint32_t* end, std::size_t limit)
{
    std::uint32_t* const classStart = a + gap;
    const std::size_t reach = (kShellKeyMoves - 1) * gap;
    std::size_t distance = 0;
    std::size_t atStart = 0;
    std::uint32_t* p = from;
    while (p != end) {
        const std::uint32_t key = *p;
        std::uint32_t* hole = p;
        std::uint32_t* const bound = kCapped ? p - reach : classStart;
        for (;;) {
            const std::uint32_t above = *(hole - gap);
            if (above <= key) {
                break;
            }
            *hole = above;
            hole -= gap;
            if (hole < bound) [[unlikely]] {
                if constexpr (kCapped) {
                    return {p, distance, atStart, hole, key};
                } else {
                    ++atStart;
                    break;
                }
            }
        }
        *hole = key;
        distance += static_cast<std::size_t>(p - hole);
        ++p;
        if (distance >= limit) [[unlikely]] {
            break;
        }
    }
    return {p, distance, atStart, nullptr, 0};
}

/// One Shellsort pass: the keys gap to n - 1 inserted in turn.
template <HookPolicy Hooks>
inline void shellPass(Hooks& hooks, std::uint32_t* a, std::uint32_t n, std::uint32_t gap)
{
    for (std::uint32_t i = gap; i < n; ++i) {
        VELMORA_VARIABLES(hooks, gap, i, a[i]);
        insertKey(hooks, a, i, gap);
    }
}

/// shellPass for a policy that draws nothing: runs of insertKeys, each
/// counted at once. A run stops once its keys or their moves reach half the
/// counts left before the next publication (each move and each key counts
/// twice, less one comparison for a key that reached the start, which moved
/// at least once), so a run stopped by either has used up the countdown; it
/// passes it by at most the countdown again and one scan's kShellKeyMoves
/// moves, one and a half intervals. A key whose scan was capped is counted so far and its
/// scan goes on in pieces of kShellKeyMoves moves.
template <CountsInBlocks Hooks>
inline void shellPass(Hooks& hooks, std::uint32_t* a, std::uint32_t n, std::uint32_t gap)
{
    if (gap >= n) {
        return;
    }
    const std::size_t g = gap;
    std::uint32_t* p = a + g;
    std::uint32_t* const end = a + n;
    // A policy that never publishes never needs the cap.
    const bool publishes = hooks.stepsBeforePublish(1) != kNeverPublishes;
    std::uint32_t* const capped = publishes && (kShellKeyMoves + 1) * g < n ? a + (kShellKeyMoves + 1) * g : end;
    while (p != end) {
        const std::size_t half = hooks.stepsBeforePublish(1) / 2 + 1;
        const bool uncapped = p < capped;
        std::uint32_t* const stop = p + std::min<std::size_t>(half, (uncapped ? capped : end) - p);
        const KeyRun run =
            uncapped ? insertKeys<false>(a, g, p, stop, half * g) : insertKeys<true>(a, g, p, stop, half * g);
        const std::size_t moves = run.distance / g;
        const auto keys = static_cast<std::size_t>(run.next - p);
        if (run.hole == nullptr) [[likely]] {
            hooks.countSteps(moves + keys - run.atStart, moves + keys);
            p = run.next;
            continue;
        }
        // The capped key's moves so far, then the rest of its scan.
        hooks.countSteps(moves + keys + kShellKeyMoves, moves + keys + kShellKeyMoves);
        const std::uint32_t key = run.key;
        std::uint32_t* hole = run.hole;
        for (;;) {
            const std::size_t pos = static_cast<std::size_t>(hole - a);
            std::uint32_t* const last = pos > kShellKeyMoves * g ? hole - (kShellKeyMoves - 1) * g : a + g;
            std::uint64_t steps = 0;
            while (hole >= last && *(hole - g) > key) {
                *hole = *(hole - g);
                hole -= g;
                ++steps;
            }
            const bool atStart = hole < a + g;
            if (hole < last && !atStart) {
                hooks.countSteps(steps, steps);
                continue;
            }
            hooks.countSteps(steps + (atStart ? 0 : 1), steps + 1);
            *hole = key;
            break;
        }
        p = run.next + 1;
    }
}

}  // namespace shell_detail

/// Gaps 1, 5, 21, ... below n, largest first, one pass pause per gap.
template <HookPolicy Hooks>
void shellsort(Hooks& policy, std::uint32_t* a, std::uint32_t n)
{
    withLoopHooks(policy, [&](auto& hooks) __attribute__((always_inline)) {
        std::uint64_t value = shellStartValue(n);
        while (value != 1) {
            VELMORA_SITE(hooks, Site::Pass);
            VELMORA_VARIABLES(hooks, value);
            hooks.pacePass();
            value >>= kShellGapShift;
            shell_detail::shellPass(hooks, a, n, static_cast<std::uint32_t>(value));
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
