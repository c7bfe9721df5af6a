#pragma once
// The fifteen algorithms in their fixed order: the checklist rows, the
// animation page's combo items and the indexes the worker reports.

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/run_state.h"

namespace velmora {

/// Sorts data[0, n) in place into ascending unsigned order, reporting its
/// work through the run's hooks and scratch protocol.
using SortVariant = void (*)(RunState& run, std::uint32_t* data, std::uint32_t n);

struct AlgorithmEntry {
    /// Display name, the same in both languages.
    const char* name;
    /// Counts, draws and paces: the animation page's variant.
    SortVariant animatedVariant;
    /// Counts only: the benchmark page's variant.
    SortVariant benchmarkVariant;
    /// The same loops without counting, for the cost benchmarks and tests.
    SortVariant plainVariant;
};

inline constexpr std::size_t kAlgorithmCount = 15;

/// The catalogue, index 0 to 14.
const std::array<AlgorithmEntry, kAlgorithmCount>& algorithmCatalogue();

/// The entry of one index; index < kAlgorithmCount.
inline const AlgorithmEntry& algorithmEntry(std::size_t index)
{
    return algorithmCatalogue()[index];
}

}  // namespace velmora
