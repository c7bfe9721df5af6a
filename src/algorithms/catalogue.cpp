#include "algorithms/catalogue.h"

#include "algorithms/merge_sorts.h"

namespace velmora {

const std::array<AlgorithmEntry, kAlgorithmCount>& algorithmCatalogue()
{
    static const std::array<AlgorithmEntry, kAlgorithmCount> catalogue{{
        {"Bubblesort", nullptr, nullptr, nullptr},
        {"Extended Bubblesort", nullptr, nullptr, nullptr},
        {"Shakersort", nullptr, nullptr, nullptr},
        {"Ripplesort", nullptr, nullptr, nullptr},
        {"Selectionsort", nullptr, nullptr, nullptr},
        {"Insertionsort", nullptr, nullptr, nullptr},
        {"Shellsort", nullptr, nullptr, nullptr},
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
