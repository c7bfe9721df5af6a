#include "algorithms/catalogue.h"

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
        {"2-Way Mergesort", nullptr, nullptr, nullptr},
        {"Straight 2-Way Mergesort", nullptr, nullptr, nullptr},
        {"Natural 2-Way Mergesort", nullptr, nullptr, nullptr},
        {"Radix Exchange-Sort", nullptr, nullptr, nullptr},
        {"Quicksort", nullptr, nullptr, nullptr},
        {"Straight Quicksort (brixel.lib)", nullptr, nullptr, nullptr},
        {"Combsort (brixel.lib)", nullptr, nullptr, nullptr},
        {"Bucketsort", nullptr, nullptr, nullptr},
    }};
    return catalogue;
}

}  // namespace velmora
