#include "algorithms/catalogue.h"

#include <algorithm>

#include "algorithms/comb_bucket_sorts.h"
#include "algorithms/exchange_sorts.h"
#include "algorithms/merge_sorts.h"
#include "algorithms/radix_quick_sorts.h"
#include "algorithms/selection_insertion_shell.h"

namespace velmora {

namespace {

using enum study::CountGrowth;

// Growth: Shellsort's gaps 4^k + 1 stay below n^1.5; Radix Exchange-Sort
// splits on about log2 n bits of random keys; Bucketsort makes four passes of
// one byte each.
constexpr std::array<AlgorithmEntry, kAlgorithmCount> kCatalogue{{
    {"Bubblesort", bubblesortAnimated, bubblesortBenchmark, bubblesortPlain, Quadratic},
    {"Extended Bubblesort", extendedBubblesortAnimated, extendedBubblesortBenchmark, extendedBubblesortPlain,
     Quadratic},
    {"Shakersort", shakersortAnimated, shakersortBenchmark, shakersortPlain, Quadratic},
    {"Ripplesort", ripplesortAnimated, ripplesortBenchmark, ripplesortPlain, Quadratic},
    {"Selectionsort", selectionsortAnimated, selectionsortBenchmark, selectionsortPlain, Quadratic},
    {"Insertionsort", insertionsortAnimated, insertionsortBenchmark, insertionsortPlain, Quadratic},
    {"Shellsort", shellsortAnimated, shellsortBenchmark, shellsortPlain, ThreeHalves},
    {"2-Way Mergesort", twoWayMergesortAnimated, twoWayMergesortBenchmark, twoWayMergesortPlain, NLogN},
    {"Straight 2-Way Mergesort", straightTwoWayMergesortAnimated, straightTwoWayMergesortBenchmark,
     straightTwoWayMergesortPlain, NLogN},
    {"Natural 2-Way Mergesort", naturalTwoWayMergesortAnimated, naturalTwoWayMergesortBenchmark,
     naturalTwoWayMergesortPlain, NLogN},
    {"Radix Exchange-Sort", radixExchangeSortAnimated, radixExchangeSortBenchmark, radixExchangeSortPlain, NLogN},
    {"Quicksort", quicksortAnimated, quicksortBenchmark, quicksortPlain, NLogN},
    {"Straight Quicksort (brixel.lib)", straightQuicksortAnimated, straightQuicksortBenchmark,
     straightQuicksortPlain, NLogN},
    {"Combsort (brixel.lib)", combsortAnimated, combsortBenchmark, combsortPlain, NLogN},
    {"Bucketsort", bucketsortAnimated, bucketsortBenchmark, bucketsortPlain, Linear},
}};

// An entry without a name or a variant does not build.
static_assert(std::ranges::all_of(kCatalogue, isComplete), "every catalogue entry needs its name and three variants");

}  // namespace

const std::array<AlgorithmEntry, kAlgorithmCount>& algorithmCatalogue()
{
    return kCatalogue;
}

}  // namespace velmora
