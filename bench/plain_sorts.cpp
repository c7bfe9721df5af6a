#include "plain_sorts.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "engine/memory/scratch.h"
#include "engine/run/run_state.h"

// The scratch requests go through the program's own ScratchBlock, so that
// every version pays the same for its memory and the comparison is of the loops.

namespace velmora::plain {

namespace {

/// The scratch block of a plain sort: the same request the catalogue's makes.
class Scratch {
public:
    explicit Scratch(std::uint64_t bytes) : m_run(std::make_unique<RunState>()), m_block(*m_run, bytes) {}
    [[nodiscard]] explicit operator bool() const noexcept { return static_cast<bool>(m_block); }
    template <class T>
    [[nodiscard]] T* as() const noexcept
    {
        return m_block.as<T>();
    }

private:
    std::unique_ptr<RunState> m_run;
    ScratchBlock m_block;
};

/// 1 when x > y, else 0, from the sign of the 64-bit difference: as a
/// comparison, g++ turns a count or flag of it and the min/max beside it
/// back into a branch, which mispredicts every other step on random data.
inline std::uint32_t greater(std::uint32_t x, std::uint32_t y)
{
    return static_cast<std::uint32_t>((std::uint64_t{y} - x) >> 63);
}

void insertKey(std::uint32_t* a, std::uint32_t i, std::uint32_t gap)
{
    const std::uint32_t key = a[i];
    std::uint32_t pos = i;
    while (pos >= gap && a[pos - gap] > key) {
        a[pos] = a[pos - gap];
        pos -= gap;
    }
    a[pos] = key;
}

void mergeRuns(std::uint32_t* __restrict a, std::uint32_t* __restrict scratch, std::uint32_t lo, std::uint32_t mid,
               std::uint32_t hi)
{
    std::uint32_t left = lo;
    std::uint32_t right = mid + 1;
    std::uint32_t slot = 0;
    // Without branches: which run gives the next element is a coin toss.
    while (left <= mid && right <= hi) {
        const std::uint32_t fromLeft = a[left];
        const std::uint32_t fromRight = a[right];
        // The smaller value goes first (the left one of two equal ones: the
        // same value); the cursors move by the outcome as a number.
        const std::uint32_t rightFirst = greater(fromLeft, fromRight);
        scratch[slot++] = std::min(fromLeft, fromRight);
        right += rightFirst;
        left += rightFirst ^ 1;
    }
    std::uint32_t bound = right;
    if (left <= mid) {
        // The left run's rest goes to the top of the range.
        bound = hi + 1 - (mid + 1 - left);
        std::copy_backward(a + left, a + mid + 1, a + hi + 1);
    }
    std::copy_n(scratch, bound - lo, a + lo);
}

void mergeSortRange(std::uint32_t* a, std::uint32_t* scratch, std::uint32_t lo, std::uint32_t hi)
{
    if (lo == hi) {
        return;
    }
    const std::uint32_t mid = lo + (hi - lo) / 2;
    mergeSortRange(a, scratch, lo, mid);
    mergeSortRange(a, scratch, mid + 1, hi);
    mergeRuns(a, scratch, lo, mid, hi);
}

std::uint32_t radixPartition(std::uint32_t* a, std::uint32_t begin, std::uint32_t end, std::uint32_t mask)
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
        ++i;
    }
}

void radixExchangeRange(std::uint32_t* a, std::uint32_t begin, std::uint32_t end, std::uint32_t bit)
{
    if (end - begin < 2) {
        return;
    }
    const std::uint32_t boundary = radixPartition(a, begin, end, std::uint32_t{1} << bit);
    if (bit == 0) {
        return;
    }
    radixExchangeRange(a, begin, boundary, bit - 1);
    radixExchangeRange(a, boundary, end, bit - 1);
}

void quickSortRange(std::uint32_t* a, std::uint32_t lo, std::uint32_t hi)
{
    const std::uint32_t pivot = a[hi];
    std::uint32_t i = lo - 1;
    std::uint32_t j = hi;
    std::uint32_t kept;
    do {
        do {
            ++i;
        } while (pivot > a[i]);
        while (j != lo && pivot < a[--j]) {
        }
        kept = a[i];
        std::swap(a[i], a[j]);
    } while (j > i);
    a[j] = a[i];
    a[i] = a[hi];
    a[hi] = kept;
    if (i - lo >= 2) {
        quickSortRange(a, lo, i - 1);
    }
    if (hi - i >= 2) {
        quickSortRange(a, i + 1, hi);
    }
}

}  // namespace

// A bubble pass: the larger value of each pair travels up in a register and
// the smaller one is stored. The carried value is the largest so far, which
// the next one rarely passes, so the branch is well predicted: cheaper than
// a min/max chain of conditional moves. Returns whether the pass moved anything.
namespace {
bool bubblePass(std::uint32_t* a, std::uint32_t last)
{
    std::uint32_t carried = a[0];
    bool moved = false;
    for (std::uint32_t i = 0; i < last; ++i) {
        const std::uint32_t next = a[i + 1];
        if (carried > next) {
            a[i] = next;
            moved = true;
        } else {
            a[i] = carried;
            carried = next;
        }
    }
    a[last] = carried;
    return moved;
}
}  // namespace

bool bubblesort(std::uint32_t* a, std::uint32_t n)
{
    for (std::uint32_t last = n == 0 ? 0 : n - 1; last >= 1; --last) {
        bubblePass(a, last);
    }
    return true;
}

bool extendedBubblesort(std::uint32_t* a, std::uint32_t n)
{
    bool swapped = true;
    for (std::uint32_t last = n == 0 ? 0 : n - 1; last >= 1 && swapped; --last) {
        swapped = bubblePass(a, last);
    }
    return true;
}

// Shakersort's backward pass over the pairs (j - 1, j), j = hi down to lo:
// the smaller value travels down in a register, as in bubblePass.
namespace {
bool shakeDown(std::uint32_t* a, std::uint32_t lo, std::uint32_t hi)
{
    std::uint32_t carried = a[hi];
    bool moved = false;
    for (std::uint32_t j = hi; j >= lo; --j) {
        const std::uint32_t below = a[j - 1];
        if (below > carried) {
            a[j] = below;
            moved = true;
        } else {
            a[j] = carried;
            carried = below;
        }
    }
    a[lo - 1] = carried;
    return moved;
}
}  // namespace

bool shakersort(std::uint32_t* a, std::uint32_t n)
{
    if (n < 2) {
        return true;
    }
    const std::uint32_t mid = (n - 1) / 2;
    for (std::uint32_t k = 1; k <= n - 1 && n - 1 - k >= mid; ++k) {
        const std::uint32_t hi = n - 1 - k;
        // The forward pass over the pairs (i, i + 1), i = k - 1 up to hi.
        if (!bubblePass(a + k - 1, hi + 1 - (k - 1)) || !shakeDown(a, k, hi)) {
            return true;
        }
    }
    return true;
}

// Pass i keeps the smallest value so far in a register and swaps it with
// each smaller element it meets; on random data such a swap is rare after
// the first passes, so a branch is cheaper than rewriting every element.
bool ripplesort(std::uint32_t* a, std::uint32_t n)
{
    for (std::uint32_t i = 0; i + 1 < n; ++i) {
        std::uint32_t smallest = a[i];
        for (std::uint32_t* p = a + i + 1; p != a + n; ++p) {
            const std::uint32_t value = *p;
            if (smallest > value) {
                *p = smallest;
                smallest = value;
            }
        }
        a[i] = smallest;
    }
    return true;
}

// The minimum's value stays in a register; a new minimum is rare, so the
// branch is nearly always predicted and costs less than a conditional move
// chained from step to step.
bool selectionsort(std::uint32_t* a, std::uint32_t n)
{
    for (std::uint32_t i = 0; i + 1 < n; ++i) {
        std::uint32_t m = i;
        std::uint32_t smallest = a[i];
        for (std::uint32_t j = i + 1; j < n; ++j) {
            if (smallest > a[j]) {
                smallest = a[j];
                m = j;
            }
        }
        if (m != i) {
            a[m] = a[i];
            a[i] = smallest;
        }
    }
    return true;
}

bool insertionsort(std::uint32_t* a, std::uint32_t n)
{
    for (std::uint32_t i = 1; i < n; ++i) {
        insertKey(a, i, 1);
    }
    return true;
}

// A Shellsort pass by pointers: the 32-bit positions of insertKey cost a
// widening at every move. The scan's bound test follows the move, since the
// first comparison's position is always in the array.
namespace {
[[gnu::noinline, gnu::aligned(64)]] void shellPass(std::uint32_t* a, std::size_t n, std::size_t gap)
{
    std::uint32_t* const classStart = a + gap;
    for (std::uint32_t* p = a + gap; p != a + n; ++p) {
        const std::uint32_t key = *p;
        std::uint32_t* hole = p;
        for (;;) {
            const std::uint32_t above = *(hole - gap);
            if (above <= key) {
                break;
            }
            *hole = above;
            hole -= gap;
            if (hole < classStart) {
                break;
            }
        }
        *hole = key;
    }
}
}  // namespace

bool shellsort(std::uint32_t* a, std::uint32_t n)
{
    std::uint64_t value = 1;
    do {
        value = value * 4 + 1;
    } while (value < n);
    while (value != 1) {
        value /= 4;
        if (value < n) {
            shellPass(a, n, value);
        }
    }
    return true;
}

bool twoWayMergesort(std::uint32_t* a, std::uint32_t n)
{
    const Scratch scratch(std::uint64_t{n} * 4);
    if (!scratch) {
        return false;
    }
    if (n >= 2) {
        mergeSortRange(a, scratch.as<std::uint32_t>(), 0, n - 1);
    }
    return true;
}

bool straightTwoWayMergesort(std::uint32_t* a, std::uint32_t n)
{
    const Scratch scratch(std::uint64_t{n} * 4);
    if (!scratch) {
        return false;
    }
    const std::int64_t last = std::int64_t{n} - 1;
    for (std::int64_t width = 1; width <= last; width *= 2) {
        for (std::int64_t previousEnd = -1; previousEnd + width < last;) {
            const std::int64_t mid = previousEnd + width;
            const std::int64_t hi = std::min(mid + width, last);
            mergeRuns(a, scratch.as<std::uint32_t>(), static_cast<std::uint32_t>(previousEnd + 1),
                      static_cast<std::uint32_t>(mid), static_cast<std::uint32_t>(hi));
            previousEnd = hi;
        }
    }
    return true;
}

bool naturalTwoWayMergesort(std::uint32_t* a, std::uint32_t n)
{
    const Scratch scratch(std::uint64_t{n} * 4);
    if (!scratch) {
        return false;
    }
    if (n < 2) {
        return true;
    }
    const std::uint32_t last = n - 1;
    // By pointer: with an index, the loop keeps both and loads each element twice.
    const auto runEnd = [&](std::uint32_t end) {
        const std::uint32_t* at = a + end;
        const std::uint32_t* const stopAt = a + last;
        while (at != stopAt && !(at[1] < at[0])) {
            ++at;
        }
        return static_cast<std::uint32_t>(at - a);
    };
    std::uint32_t start;
    do {
        start = 0;
        for (;;) {
            const std::uint32_t firstEnd = runEnd(start);
            if (firstEnd >= last) {
                break;
            }
            const std::uint32_t secondEnd = runEnd(firstEnd + 1);
            mergeRuns(a, scratch.as<std::uint32_t>(), start, firstEnd, secondEnd);
            if (secondEnd >= last) {
                break;
            }
            start = secondEnd + 1;
        }
    } while (start != 0);
    return true;
}

bool radixExchangeSort(std::uint32_t* a, std::uint32_t n)
{
    radixExchangeRange(a, 0, n, 31);
    return true;
}

bool quicksort(std::uint32_t* a, std::uint32_t n)
{
    if (n != 0) {
        quickSortRange(a, 0, n - 1);
    }
    return true;
}

bool straightQuicksort(std::uint32_t* a, std::uint32_t n)
{
    struct Range {
        std::int32_t left;
        std::int32_t right;
    };
    const Scratch scratch(std::uint64_t{n} + 40);
    if (!scratch || n == 0) {
        return static_cast<bool>(scratch);
    }
    std::vector<Range> pending;
    pending.reserve((std::uint64_t{n} + 40) / sizeof(Range));
    std::int32_t left = 0;
    std::int32_t right = static_cast<std::int32_t>(n - 1);
    for (;;) {
        const std::int32_t mid = left + (right - left) / 2;
        const std::uint32_t pivot = a[mid];
        std::int32_t i = left;
        std::int32_t j = right;
        do {
            while (a[i] < pivot) {
                ++i;
            }
            while (a[j] > pivot) {
                --j;
            }
            if (i > j) {
                break;
            }
            std::swap(a[i], a[j]);
            ++i;
            --j;
        } while (i <= j);
        if (i <= right) {
            pending.push_back({i, right});
        }
        right = j;
        if (j > left) {
            continue;
        }
        if (pending.empty()) {
            return true;
        }
        left = pending.back().left;
        right = pending.back().right;
        pending.pop_back();
    }
}

bool combsort(std::uint32_t* a, std::uint32_t n)
{
    if (n < 2) {
        return true;
    }
    std::uint32_t gap = n;
    bool swapped;
    do {
        const long shrunk = std::lround(static_cast<double>(gap) / static_cast<double>(1.3f)) - 1;
        gap = shrunk < 1 ? 1 : static_cast<std::uint32_t>(shrunk);
        // Without branches, the swaps counted rather than flagged: so the
        // compiler vectorises the pass where the gap allows it.
        std::uint32_t swaps = 0;
        for (std::uint32_t* p = a; p != a + (n - gap); ++p) {
            const std::uint32_t low = p[0];
            const std::uint32_t high = p[gap];
            swaps += low > high ? 1 : 0;
            p[0] = std::min(low, high);
            p[gap] = std::max(low, high);
        }
        swapped = swaps != 0;
    } while (swapped || gap > 1);
    return true;
}

// A four-pass LSD radix sort: the four byte histograms from one sweep (a
// permutation has the array's bytes), then four stable direct scatters
// between the array and the scratch block, the last one back into the array.
bool bucketsort(std::uint32_t* a, std::uint32_t n)
{
    const Scratch scratch(std::uint64_t{n} * 4);
    if (!scratch) {
        return false;
    }
    std::uint32_t starts[4][256] = {};
    for (std::uint32_t k = 0; k < n; ++k) {
        const std::uint32_t value = a[k];
        ++starts[0][value & 255];
        ++starts[1][(value >> 8) & 255];
        ++starts[2][(value >> 16) & 255];
        ++starts[3][value >> 24];
    }
    for (auto& pass : starts) {
        std::uint32_t sum = 0;
        for (std::uint32_t& count : pass) {
            sum += std::exchange(count, sum);
        }
    }
    std::uint32_t* source = a;
    std::uint32_t* destination = scratch.as<std::uint32_t>();
    for (std::uint32_t pass = 0; pass < 4; ++pass) {
        std::uint32_t* const next = starts[pass];
        const std::uint32_t shift = 8 * pass;
        for (std::uint32_t k = 0; k < n; ++k) {
            const std::uint32_t value = source[k];
            destination[next[(value >> shift) & 255]++] = value;
        }
        std::swap(source, destination);
    }
    return true;
}

}  // namespace velmora::plain
