#include "algorithms/count_growth.h"

#include <array>

#include "algorithms/catalogue.h"

namespace velmora {

namespace {

using enum study::CountGrowth;

/// In catalogue order. Shellsort's gaps 4^k + 1 stay below n^1.5; Radix
/// Exchange-Sort splits on about log2 n bits of random keys; Bucketsort makes
/// four passes of one byte each.
constexpr std::array<study::CountGrowth, kAlgorithmCount> kCountGrowth{
    Quadratic, Quadratic, Quadratic, Quadratic, Quadratic, Quadratic, ThreeHalves, NLogN,
    NLogN,     NLogN,     NLogN,     NLogN,     NLogN,     NLogN,     Linear,
};

}  // namespace

study::CountGrowth countGrowth(std::size_t index)
{
    return kCountGrowth[index];
}

}  // namespace velmora
