#include "algorithms/catalogue.h"

#include "algorithms/exchange_sorts.h"
#include "algorithms/merge_sorts.h"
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
        {"Radix Exchange-Sort", nullptr, nullptr, nullptr},
        {"Quicksort", nullptr, nullptr, nullptr},
        {"Straight Quicksort (brixel.lib)", nullptr, nullptr, nullptr},
        {"Combsort (brixel.lib)", nullptr, nullptr, nullptr},
        {"Bucketsort", nullptr, nullptr, nullptr},
    }};
    return catalogue;
}

}  // namespace velmora
