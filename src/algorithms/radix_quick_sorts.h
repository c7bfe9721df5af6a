#pragma once
// The partitioning sorts: Radix Exchange-Sort (splits by one bit at a time
// from the top down), Quicksort (recursive, last element as pivot) and
// Straight Quicksort (iterative, middle element as pivot, an explicit stack of
// ranges still to sort). Each is written once over a hook policy of
// engine/hooks.h; radix_quick_sorts.cpp instantiates the animated, benchmark
// and plain variants. All three order by unsigned value.

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "algorithms/sort_steps.h"
#include "engine/memory/scratch.h"
#include "engine/run/run_control.h"
#include "engine/run/run_state.h"

namespace velmora {

/// The animated variant only ever sorts the animation page's values 0..127,
/// which bits 6..0 hold completely.
inline constexpr std::uint32_t kRadixAnimatedStartBit = 6;
/// Every other variant tests all 32 bits.
inline constexpr std::uint32_t kRadixFullStartBit = 31;

/// Straight Quicksort's scratch block is n + this many bytes: room for
/// (n + 40) / 8 pending ranges, the figure the results show as its memory.
inline constexpr std::uint64_t kPendingBlockExtraBytes = 40;

namespace quick_detail {

/// A range of Straight Quicksort still to be sorted.
struct PendingRange {
    std::int32_t left;
    std::int32_t right;
};
static_assert(sizeof(PendingRange) == 8, "the scratch block's room is counted in 8-byte entries");

/// The stack of pending ranges: it starts in the scratch block and, since some
/// inputs need more entries at one time than the block has room for, moves to
/// a larger block of its own (doubling) instead of writing past the end. The
/// larger block is not part of the scratch figure and is released with the
/// stack, also when the sort is abandoned.
class PendingStack {
public:
    PendingStack(PendingRange* room, std::uint64_t capacity) noexcept : m_entries(room), m_capacity(capacity) {}
    ~PendingStack() { releaseBlock(m_grown); }
    PendingStack(const PendingStack&) = delete;
    PendingStack& operator=(const PendingStack&) = delete;

    /// False when the stack was full and no larger block could be had; the
    /// range is then not pushed.
    [[nodiscard]] bool push(PendingRange range)
    {
        if (m_size == m_capacity) [[unlikely]] {
            if (!grow()) {
                return false;
            }
        }
        m_entries[m_size++] = range;
        return true;
    }
    /// The most recently pushed range; the stack is not empty.
    PendingRange pop() noexcept { return m_entries[--m_size]; }
    [[nodiscard]] bool empty() const noexcept { return m_size == 0; }

private:
    bool grow();

    PendingRange* m_entries;
    std::uint64_t m_capacity;
    std::uint64_t m_size = 0;
    /// The block of our own once the scratch block's room ran out; nullptr before.
    PendingRange* m_grown = nullptr;
};

}  // namespace quick_detail

namespace radix_detail {

/// Radix Exchange-Sort's partition of a[begin, end) by the bit of `mask`
/// without hooks; `swaps` takes its swaps.
[[gnu::always_inline]] inline std::uint32_t partitionUncounted(std::uint32_t* a, std::uint32_t begin, std::uint32_t end,
                                                               std::uint32_t mask, std::uint32_t& swaps)
{
    std::uint32_t i = begin;
    std::uint32_t j = end;
    for (;;) {
        while (i < j && (a[i] & mask) == 0) {
            ++i;
        }
        if (i >= j) {
            return i;
        }
        do {
            --j;
        } while (i < j && (a[j] & mask) != 0);
        if (i >= j) {
            return i;
        }
        std::swap(a[i], a[j]);
        ++swaps;
        ++i;
    }
}

/// For a policy that draws nothing: the partition uncounted, in stretches
/// whose counts fit before the next publication, each counted at once. Each
/// cursor travels at most a third of the room in a stretch, and a swap
/// follows a step of each, so a stretch's counts stay within the room (or
/// pass it by at most three where the room is smaller than that). Every
/// position the cursors pass has been tested once; one that the left cursor
/// stopped at (a set bit waiting for the right cursor's partner) is counted
/// in the stretch that tested it.
template <CountsInBlocks Hooks>
std::uint32_t partitionInStretches(Hooks& hooks, std::uint32_t* a, std::uint32_t begin, std::uint32_t end,
                                   std::uint32_t mask)
{
    std::uint32_t i = begin;  // next position the left cursor tests, or the one it stopped at
    std::uint32_t j = end;    // one past the next position the right cursor tests
    bool leftStopped = false;
    for (;;) {
        const std::uint32_t room = hooks.stepsBeforePublish(1);
        if (!leftStopped) {
            // The rest tests each of its positions once and swaps at most half of them.
            const std::uint64_t rest = j - i;
            if (room == kNeverPublishes || rest + rest / 2 + 1 <= room) {
                std::uint32_t swaps = 0;
                const std::uint32_t boundary = partitionUncounted(a, i, j, mask, swaps);
                hooks.countSteps(rest, swaps);
                return boundary;
            }
        }
        const std::uint32_t travel = room > 3 ? (room - 1) / 3 : 1;
        const std::uint32_t firstI = i;
        const std::uint32_t firstJ = j;
        const std::uint32_t countedBefore = leftStopped ? 1 : 0;
        const std::uint32_t upTo = j - i > travel ? i + travel : j;
        const std::uint32_t downTo = j - i > travel ? j - travel : i;
        std::uint32_t swaps = 0;
        bool done = false;
        for (;;) {
            if (!leftStopped) {
                const std::uint32_t limit = j < upTo ? j : upTo;
                while (i < limit && (a[i] & mask) == 0) {
                    ++i;
                }
                if (i >= j) {
                    done = true;
                    break;
                }
                if (i == limit) {
                    break;
                }
                leftStopped = true;
            }
            // The right cursor tests positions above i only.
            const std::uint32_t lowest = downTo > i ? downTo : i + 1;
            bool found = false;
            while (j > lowest) {
                --j;
                if ((a[j] & mask) == 0) {
                    found = true;
                    break;
                }
            }
            if (!found) {
                done = j == i + 1;
                break;
            }
            std::swap(a[i], a[j]);
            ++swaps;
            ++i;
            leftStopped = false;
        }
        hooks.countSteps(std::uint64_t{i - firstI} + (firstJ - j) + (leftStopped ? 1 : 0) - countedBefore, swaps);
        if (done) {
            return i;
        }
    }
}

/// What a part of Radix Exchange-Sort that ran uncounted did.
struct UncountedCounts {
    std::uint64_t comparisons = 0;
    std::uint64_t swaps = 0;
};

/// Radix Exchange-Sort of a[begin, end) by bits `bit`..0 without hooks:
/// each partition tests every element of its range once.
inline void sortUncounted(std::uint32_t* a, std::uint32_t begin, std::uint32_t end, std::uint32_t bit,
                          UncountedCounts& counts)
{
    if (end - begin < 2) {
        return;
    }
    std::uint32_t swaps = 0;
    const std::uint32_t boundary = partitionUncounted(a, begin, end, std::uint32_t{1} << bit, swaps);
    counts.comparisons += end - begin;
    counts.swaps += swaps;
    if (bit == 0) {
        return;
    }
    sortUncounted(a, begin, boundary, bit - 1, counts);
    sortUncounted(a, boundary, end, bit - 1, counts);
}

}  // namespace radix_detail

/// Splits a[begin, end) by the bit of `mask`: the values with it clear move to
/// the front, those with it set to the back. Every element is tested exactly
/// once. Returns where the cursors met, the first position of the back part.
template <HookPolicy Hooks>
std::uint32_t radixPartition(Hooks& policy, std::uint32_t* a, std::uint32_t begin, std::uint32_t end,
                             std::uint32_t mask)
{
    if constexpr (CountsInBlocks<Hooks>) {
        return radix_detail::partitionInStretches(policy, a, begin, end, mask);
    } else {
        return withLoopHooks(policy, [&](auto& hooks) __attribute__((always_inline)) {
            std::uint32_t i = begin;  // next position the left cursor tests
            std::uint32_t j = end;    // one past the next position the right cursor tests
            for (;;) {
                for (;; ++i) {
                    if (i >= j) {
                        return i;
                    }
                    VELMORA_SITE(hooks, Site::Compare);
                    hooks.countComparison();
                    hooks.showComparison(i);
                    if ((a[i] & mask) != 0) {
                        break;
                    }
                }
                for (;;) {
                    --j;
                    if (i >= j) {
                        return i;
                    }
                    VELMORA_SITE(hooks, Site::CompareBack);
                    hooks.countComparison();
                    hooks.showComparison(j);
                    if ((a[j] & mask) == 0) {
                        break;
                    }
                }
                VELMORA_SITE(hooks, Site::Swap);
                steps::swapElements(hooks, a, i, j);
                ++i;
            }
        });
    }
}

/// Sorts a[begin, end) by bits `bit`..0, at most bit + 1 levels deep; no
/// pass pause after the last bit.
template <HookPolicy Hooks>
void radixExchangeRange(Hooks& hooks, std::uint32_t* a, std::uint32_t begin, std::uint32_t end, std::uint32_t bit)
{
    if (end - begin < 2) {
        return;
    }
    if constexpr (CountsInBlocks<Hooks>) {
        // Each level below tests every element once and swaps at most half
        // of them: where all of it fits before the next publication, the
        // range is sorted uncounted and counted at once.
        const std::uint32_t room = hooks.stepsBeforePublish(1);
        const std::uint64_t length = end - begin;
        if (room == kNeverPublishes || length * (bit + 1) * 3 / 2 + 1 <= room) {
            radix_detail::UncountedCounts counts;
            radix_detail::sortUncounted(a, begin, end, bit, counts);
            hooks.countSteps(counts.comparisons, counts.swaps);
            return;
        }
    }
    hooks.checkStack();
    VELMORA_VARIABLES(hooks, bit, begin, end - 1);
    const std::uint32_t boundary = radixPartition(hooks, a, begin, end, std::uint32_t{1} << bit);
    if (bit == 0) {
        return;
    }
    VELMORA_SITE(hooks, Site::Pass);
    hooks.pacePass();
    radixExchangeRange(hooks, a, begin, boundary, bit - 1);
    radixExchangeRange(hooks, a, boundary, end, bit - 1);
}

/// Radix Exchange-Sort of a[0, n) by bits startBit..0.
template <HookPolicy Hooks>
void radixExchangeSort(Hooks& hooks, std::uint32_t* a, std::uint32_t n, std::uint32_t startBit)
{
    radixExchangeRange(hooks, a, 0, n, startBit);
}

namespace quick_detail {

/// Quicksort's left scan: moves i up (first step included) to the first
/// position whose value is not below the pivot, which stands at hi; each
/// position tested is one comparison, shown with hi.
template <HookPolicy Hooks>
inline std::uint32_t scanUp(Hooks& hooks, const std::uint32_t* a, std::uint32_t i, std::uint32_t hi,
                            std::uint32_t pivot, std::uint32_t&)
{
    do {
        ++i;
        VELMORA_SITE(hooks, Site::Compare);
        steps::compare(hooks, i, hi);
    } while (pivot > a[i]);
    return i;
}

/// scanUp for a policy that draws nothing: the scan counted at once, in
/// pieces of at most stepsBeforePublish(1) positions where it could be longer,
/// together with the partition's swaps so far (`deferred`, see
/// steps::swapDeferred), so that the live exchange count keeps up.
template <CountsInBlocks Hooks>
inline std::uint32_t scanUp(Hooks& hooks, const std::uint32_t* a, std::uint32_t i, std::uint32_t hi,
                            std::uint32_t pivot, std::uint32_t& deferred)
{
    for (;;) {
        const std::uint32_t start = i;
        const std::uint32_t room = hooks.stepsBeforePublish(1);
        if (hi - i <= room) {
            // The pivot at hi ends the scan within the piece.
            do {
                ++i;
            } while (pivot > a[i]);
            hooks.countSteps(i - start, std::exchange(deferred, 0));
            return i;
        }
        const std::uint32_t limit = i + room;
        do {
            ++i;
        } while (pivot > a[i] && i != limit);
        hooks.countSteps(i - start, std::exchange(deferred, 0));
        if (!(pivot > a[i])) {
            return i;
        }
    }
}

/// Quicksort's right scan: moves j down, at most to lo, to the first
/// position whose value is not above the pivot; each position tested is one
/// comparison, shown with hi.
template <HookPolicy Hooks>
inline std::uint32_t scanDown(Hooks& hooks, const std::uint32_t* a, std::uint32_t j, std::uint32_t lo, std::uint32_t hi,
                              std::uint32_t pivot)
{
    while (j != lo) {
        --j;
        VELMORA_SITE(hooks, Site::CompareBack);
        steps::compare(hooks, j, hi);
        if (!(pivot < a[j])) {
            break;
        }
    }
    return j;
}

/// scanDown for a policy that draws nothing, counted like scanUp; a piece
/// ends at `bound`, which the plain loop's own test (j != lo) then tests.
template <CountsInBlocks Hooks>
inline std::uint32_t scanDown(Hooks& hooks, const std::uint32_t* a, std::uint32_t j, std::uint32_t lo, std::uint32_t,
                              std::uint32_t pivot)
{
    for (;;) {
        const std::uint32_t start = j;
        const std::uint32_t room = hooks.stepsBeforePublish(1);
        const std::uint32_t bound = j - lo > room ? j - room : lo;
        bool stopped = false;
        while (j != bound) {
            --j;
            if (!(pivot < a[j])) {
                stopped = true;
                break;
            }
        }
        hooks.countSteps(start - j, 0);
        if (stopped || j == lo) {
            return j;
        }
    }
}

/// The fewest steps of each scan worth a stretch counted at once; a smaller
/// room is left to the scans counted piece by piece.
inline constexpr std::uint32_t kMinStretch = 64;

/// For a policy that draws nothing: whether the counts that the rest of a
/// partition can make, together with the `deferred` swaps not yet counted,
/// fit before the next publication, so that the rest may run uncounted and
/// be counted once at its end without passing a publication point.
/// `last - first` is the number of positions the rest's scans may still
/// test: they test each once and may cross by two, and each swap takes two.
template <CountsInBlocks Hooks, class Position>
[[gnu::always_inline]] inline bool restOfPartitionFits(const Hooks& hooks, Position first, Position last,
                                                       std::uint32_t deferred)
{
    const std::uint32_t room = hooks.stepsBeforePublish(1);
    const std::uint64_t between = static_cast<std::uint32_t>(last - first);
    // All of the range for a policy that never publishes: then the test is
    // known at compile time and the counted scans drop out.
    return room == kNeverPublishes || between + between / 2 + 4 + deferred <= room;
}

/// The rest of Quicksort's partition loop from the cursors i and j, uncounted,
/// then counted at once: each scan tests the positions its cursor passes, so
/// the cursors' travel is the comparisons; `swaps` takes the swaps too.
template <CountsInBlocks Hooks>
[[gnu::always_inline]] inline void finishPartition(Hooks& hooks, std::uint32_t* a, std::uint32_t& i, std::uint32_t& j,
                                                   std::uint32_t lo, std::uint32_t pivot, std::uint32_t& kept,
                                                   std::uint32_t& swaps)
{
    const std::uint32_t firstI = i;
    const std::uint32_t firstJ = j;
    do {
        do {
            ++i;
        } while (pivot > a[i]);
        while (j != lo) {
            --j;
            if (!(pivot < a[j])) {
                break;
            }
        }
        kept = a[i];
        std::swap(a[i], a[j]);
        ++swaps;
    } while (j > i);
    hooks.countSteps(std::uint64_t{i - firstI} + (firstJ - j), std::exchange(swaps, 0));
}

/// Where a stretch of a partition loop counted at once (partitionStretch,
/// straightPartitionStretch) left off.
enum class StretchEnd : std::uint8_t {
    Done,        ///< the partition loop is over
    Between,     ///< after a swap, the loop goes on
    InUpScan,    ///< the left scan reached the stretch's end and goes on
    InDownScan,  ///< the left scan stopped; the right scan goes on
};

/// For a policy that draws nothing: Quicksort's partition loop from the
/// cursors i and j, uncounted for as long as its counts fit before the next
/// publication, then counted at once from the cursors' travel. Each scan may
/// travel at most a third of the room, and a swap follows a step of the
/// left scan, so the stretch's counts, the `swaps` not yet counted among
/// them, stay within the room. `end` says where it stopped; false, with no
/// stretch run, when the room is too small for one.
template <CountsInBlocks Hooks>
[[gnu::always_inline]] inline bool partitionStretch(Hooks& hooks, std::uint32_t* a, std::uint32_t& i, std::uint32_t& j,
                                                    std::uint32_t lo, std::uint32_t hi, std::uint32_t pivot,
                                                    std::uint32_t& kept, std::uint32_t& swaps, StretchEnd& end)
{
    const std::uint32_t room = hooks.stepsBeforePublish(1);
    if (room < swaps + 3 * kMinStretch) {
        return false;
    }
    const std::uint32_t travel = (room - swaps) / 3;
    const std::uint32_t firstI = i;
    const std::uint32_t firstJ = j;
    // The left scan stops at the pivot at hi at the latest, the right one at lo.
    const std::uint32_t upTo = hi - i > travel ? i + travel : hi;
    const std::uint32_t downTo = j - lo > travel ? j - travel : lo;
    for (;;) {
        do {
            ++i;
        } while (pivot > a[i] && i != upTo);
        if (pivot > a[i]) {
            end = StretchEnd::InUpScan;
            break;
        }
        bool stopped = false;
        while (j != downTo) {
            --j;
            if (!(pivot < a[j])) {
                stopped = true;
                break;
            }
        }
        if (!stopped && j != lo) {
            end = StretchEnd::InDownScan;
            break;
        }
        kept = a[i];
        std::swap(a[i], a[j]);
        ++swaps;
        if (!(j > i)) {
            end = StretchEnd::Done;
            break;
        }
        if (i == upTo) {
            end = StretchEnd::Between;
            break;
        }
    }
    hooks.countSteps(std::uint64_t{i - firstI} + (firstJ - j), std::exchange(swaps, 0));
    return true;
}

/// The rest of Straight Quicksort's partition loop from the cursors i and j
/// (i <= j), uncounted, then counted at once. A scan tests the position it
/// stops at too, so the cursors' travel is the comparisons, plus the two
/// stops of the last pair of scans when the loop ends there, before its swap.
template <CountsInBlocks Hooks>
[[gnu::always_inline]] inline void finishStraightPartition(Hooks& hooks, std::uint32_t* a, std::int32_t& i,
                                                           std::int32_t& j, std::uint32_t pivot)
{
    const std::int32_t firstI = i;
    const std::int32_t firstJ = j;
    std::uint32_t swaps = 0;
    std::uint32_t lastStops = 0;
    do {
        while (a[i] < pivot) {
            ++i;
        }
        while (a[j] > pivot) {
            --j;
        }
        if (i > j) {
            lastStops = 2;
            break;
        }
        std::swap(a[i], a[j]);
        ++swaps;
        ++i;
        --j;
    } while (i <= j);
    hooks.countSteps(static_cast<std::uint64_t>(i - firstI) + static_cast<std::uint64_t>(firstJ - j) + lastStops,
                     swaps);
}

/// Straight Quicksort's partition loop from the cursors i and j (i <= j)
/// like partitionStretch: uncounted while its counts fit before the next
/// publication, each scan travelling at most a third of the room, then
/// counted at once. A scan tests the position it stops at too, so the
/// cursors' travel is the comparisons, plus the stops the last scans made
/// without the step past them that follows a swap.
template <CountsInBlocks Hooks>
[[gnu::always_inline]] inline bool straightPartitionStretch(Hooks& hooks, std::uint32_t* a, std::int32_t& i,
                                                            std::int32_t& j, std::uint32_t pivot, StretchEnd& end)
{
    const std::uint32_t room = hooks.stepsBeforePublish(1);
    if (room < 3 * kMinStretch) {
        return false;
    }
    // Room for the stops and for the cursors' step past the stretch's end.
    const auto travel = static_cast<std::int32_t>((room - 6) / 3);
    const std::int32_t firstI = i;
    const std::int32_t firstJ = j;
    const std::int32_t upTo = i + travel;
    const std::int32_t downTo = j - travel;
    std::uint32_t swaps = 0;
    std::uint32_t stops = 0;
    for (;;) {
        while (i < upTo && a[i] < pivot) {
            ++i;
        }
        if (i >= upTo) {
            end = StretchEnd::InUpScan;
            break;
        }
        while (j > downTo && a[j] > pivot) {
            --j;
        }
        if (j <= downTo) {
            stops = 1;
            end = StretchEnd::InDownScan;
            break;
        }
        if (i > j) {
            stops = 2;
            end = StretchEnd::Done;
            break;
        }
        std::swap(a[i], a[j]);
        ++swaps;
        ++i;
        --j;
        if (i > j) {
            end = StretchEnd::Done;
            break;
        }
    }
    hooks.countSteps(static_cast<std::uint64_t>(i - firstI) + static_cast<std::uint64_t>(firstJ - j) + stops, swaps);
    return true;
}

}  // namespace quick_detail

/// Partitions a[lo..hi] (lo <= hi) around the value at hi and puts that
/// pivot between the parts; returns its position. The left scan stops at the
/// pivot at the latest, the right scan at lo.
template <HookPolicy Hooks>
std::uint32_t quickPartition(Hooks& policy, std::uint32_t* a, std::uint32_t lo, std::uint32_t hi)
{
    return withLoopHooks(policy, [&](auto& hooks) __attribute__((always_inline)) {
        const std::uint32_t pivot = a[hi];
        std::uint32_t i = lo - 1;  // wraps for lo = 0; the first scan step brings it back
        std::uint32_t j = hi;
        std::uint32_t kept;
        std::uint32_t swaps = 0;
        do {
            bool leftScanDone = false;
            if constexpr (CountsInBlocks<std::remove_cvref_t<decltype(hooks)>>) {
                if (quick_detail::restOfPartitionFits(hooks, i, j, swaps)) {
                    quick_detail::finishPartition(hooks, a, i, j, lo, pivot, kept, swaps);
                    break;
                }
                quick_detail::StretchEnd end{};
                if (quick_detail::partitionStretch(hooks, a, i, j, lo, hi, pivot, kept, swaps, end)) {
                    if (end == quick_detail::StretchEnd::Done) {
                        break;
                    }
                    if (end == quick_detail::StretchEnd::Between) {
                        continue;
                    }
                    leftScanDone = end == quick_detail::StretchEnd::InDownScan;
                }
            }
            if (!leftScanDone) {
                i = quick_detail::scanUp(hooks, a, i, hi, pivot, swaps);
            }
            j = quick_detail::scanDown(hooks, a, j, lo, hi, pivot);
            kept = a[i];
            VELMORA_SITE(hooks, Site::Swap);
            steps::swapDeferred(hooks, a, i, j, swaps);
        } while (j > i);
        steps::countDeferred(hooks, swaps);
        // The last swap crossed the cursors: j takes its own value back, the pivot
        // goes to i and the value that stood at i to hi.
        VELMORA_SITE(hooks, Site::Shift);
        steps::writeElement(hooks, a, j, a[i]);
        VELMORA_SITE(hooks, Site::Place);
        steps::store<Hooks>(a, i, a[hi]);
        steps::store<Hooks>(a, hi, kept);
        hooks.countExchange();
        hooks.showWrite(i);
        hooks.showWrite(hi);
        hooks.paceExchange();
        VELMORA_SITE(hooks, Site::Pass);
        hooks.pacePass();
        return i;
    });
}

/// Partitions a[lo..hi] (lo <= hi) and sorts each part of two or more
/// elements. Presorted data split off one element per level, so the depth
/// reaches n: the stack check ends such a run before the thread's stack does.
template <HookPolicy Hooks>
void quickSortRange(Hooks& hooks, std::uint32_t* a, std::uint32_t lo, std::uint32_t hi)
{
    hooks.checkStack();
    VELMORA_VARIABLES(hooks, lo, hi, a[hi]);
    const std::uint32_t i = quickPartition(hooks, a, lo, hi);
    if (i - lo >= 2) {
        quickSortRange(hooks, a, lo, i - 1);
    }
    if (hi - i >= 2) {
        quickSortRange(hooks, a, i + 1, hi);
    }
}

/// Quicksort of a[0, n), n >= 1: one partition even for a single element.
template <HookPolicy Hooks>
void quicksort(Hooks& hooks, std::uint32_t* a, std::uint32_t n)
{
    if (n == 0) {
        return;
    }
    quickSortRange(hooks, a, 0, n - 1);
}

/// Straight Quicksort of a[0, n), n <= 2^31 - 1 (positions are signed: the
/// right cursor may end one before 0). Each partition step pushes the right
/// part and goes on with the left one; pushes and pops count one exchange
/// each and are neither drawn nor paced. The stack of pending ranges lives in
/// a scratch block of n + 40 bytes. On a failed request the run's error is
/// OutOfMemory and nothing is read, written or counted; if the stack later
/// needs more room than can be had, the run's error is OutOfMemory too and the
/// array is left partly sorted.
template <HookPolicy Hooks>
void straightQuicksort(Hooks& policy, std::uint32_t* a, std::uint32_t n)
{
    using quick_detail::PendingRange;
    const std::uint64_t bytes = std::uint64_t{n} + kPendingBlockExtraBytes;
    const ScratchBlock block(policy.run(), bytes);
    if (!block || n == 0) {
        return;
    }
    withLoopHooks(policy, [&](auto& hooks) __attribute__((always_inline)) {
        quick_detail::PendingStack pending(block.as<PendingRange>(), bytes / sizeof(PendingRange));
        std::int32_t left = 0;
        std::int32_t right = static_cast<std::int32_t>(n - 1);
        for (;;) {
            VELMORA_SITE(hooks, Site::Pass);
            VELMORA_VARIABLES(hooks, left, right);
            hooks.pacePass();
            const std::int32_t mid = left + (right - left) / 2;
            // The pivot element may move during the partition; its value does not.
            const std::uint32_t pivot = a[mid];
            VELMORA_VARIABLES(hooks, left, right, pivot);
            std::int32_t i = left;
            std::int32_t j = right;
            do {
                bool leftScanDone = false;
                if constexpr (CountsInBlocks<std::remove_cvref_t<decltype(hooks)>>) {
                    if (quick_detail::restOfPartitionFits(hooks, i - 1, j, 0)) {
                        quick_detail::finishStraightPartition(hooks, a, i, j, pivot);
                        break;
                    }
                    quick_detail::StretchEnd end{};
                    if (quick_detail::straightPartitionStretch(hooks, a, i, j, pivot, end)) {
                        if (end == quick_detail::StretchEnd::Done) {
                            break;
                        }
                        leftScanDone = end == quick_detail::StretchEnd::InDownScan;
                    }
                }
                for (; !leftScanDone; ++i) {
                    VELMORA_SITE(hooks, Site::Compare);
                    steps::compare(hooks, static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(mid));
                    if (a[i] >= pivot) {
                        break;
                    }
                }
                for (;; --j) {
                    VELMORA_SITE(hooks, Site::CompareBack);
                    steps::compare(hooks, static_cast<std::uint32_t>(j), static_cast<std::uint32_t>(mid));
                    if (a[j] <= pivot) {
                        break;
                    }
                }
                if (i > j) {
                    break;
                }
                VELMORA_SITE(hooks, Site::Swap);
                steps::swapElements(hooks, a, static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j));
                ++i;
                --j;
            } while (i <= j);
            if (i <= right) {
                if (!pending.push({i, right})) {
                    hooks.run().error = RunError::OutOfMemory;
                    return;
                }
                hooks.countExchange();
            }
            right = j;
            if (j > left) {
                continue;
            }
            if (pending.empty()) {
                return;
            }
            const PendingRange next = pending.pop();
            hooks.countExchange();
            left = next.left;
            right = next.right;
        }
    });
}

/// Radix Exchange-Sort from bit 6 over the animated hooks: counts, draws and paces.
void radixExchangeSortAnimated(RunState& run, std::uint32_t* a, std::uint32_t n);
/// Radix Exchange-Sort from bit 31 over the benchmark hooks: counts only.
void radixExchangeSortBenchmark(RunState& run, std::uint32_t* a, std::uint32_t n);
/// Radix Exchange-Sort from bit 31 without counting, for the cost benchmarks.
void radixExchangeSortPlain(RunState& run, std::uint32_t* a, std::uint32_t n);

/// Quicksort over the animated hooks.
void quicksortAnimated(RunState& run, std::uint32_t* a, std::uint32_t n);
/// Quicksort over the benchmark hooks.
void quicksortBenchmark(RunState& run, std::uint32_t* a, std::uint32_t n);
/// Quicksort without counting.
void quicksortPlain(RunState& run, std::uint32_t* a, std::uint32_t n);

/// Straight Quicksort over the animated hooks.
void straightQuicksortAnimated(RunState& run, std::uint32_t* a, std::uint32_t n);
/// Straight Quicksort over the benchmark hooks.
void straightQuicksortBenchmark(RunState& run, std::uint32_t* a, std::uint32_t n);
/// Straight Quicksort without counting.
void straightQuicksortPlain(RunState& run, std::uint32_t* a, std::uint32_t n);

}  // namespace velmora
