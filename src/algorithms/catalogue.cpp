#include "algorithms/catalogue.h"

#include "algorithms/comb_bucket_sorts.h"
#include "algorithms/exchange_sorts.h"
#include "algorithms/merge_sorts.h"
#include "algorithms/radix_quick_sorts.h"
#include "algorithms/selection_insertion_shell.h"

namespace velmora {

const std::array<AlgorithmEntry, kAlgorithmCount>& algorithmCatalogue()
{
    static const std::array<AlgorithmEntry, kAlgorithmCount> catalogue{{
        {"Bubblesort", bubblesortAnimated, bubblesortBenchmark, bubblesortPlain},
        {"Extended Bubblesort", extendedBubblesortAnimated, extendedBubblesortBenchmark, extendedBubblesortPlain},
        {"Shakersort", shakersortAnimated, shakersortBenchmark, shakersortPlain},
        {"Ripplesort", ripplesortAnimated, ripplesortBenchmark, ripplesortPlain},
        {"Selectionsort", selectionsortAnimated, selectionsortBenchmark, selectionsortPlain},
        {"Insertionsort", insertionsortAnimated, insertionsortBenchmark, insertionsortPlain},
        {"Shellsort", shellsortAnimated, shellsortBenchmark, shellsortPlain},
        {"2-Way Mergesort", twoWayMergesortAnimated, twoWayMergesortBenchmark, twoWayMergesortPlain},
        {"Straight 2-Way Mergesort", straightTwoWayMergesortAnimated, straightTwoWayMergesortBenchmark,
         straightTwoWayMergesortPlain},
        {"Natural 2-Way Mergesort", naturalTwoWayMergesortAnimated, naturalTwoWayMergesortBenchmark,
         naturalTwoWayMergesortPlain},
        {"Radix Exchange-Sort", radixExchangeSortAnimated, radixExchangeSortBenchmark, radixExchangeSortPlain},
        {"Quicksort", quicksortAnimated, quicksortBenchmark, quicksortPlain},
        {"Straight Quicksort (brixel.lib)", straightQuicksortAnimated, straightQuicksortBenchmark,
         straightQuicksortPlain},
        {"Combsort (brixel.lib)", combsortAnimated, combsortBenchmark, combsortPlain},
        {"Bucketsort", bucketsortAnimated, bucketsortBenchmark, bucketsortPlain},
    }};
    return catalogue;
}

}  // namespace velmora
