#pragma once
// Test data: sorted ascending, sorted descending, or pseudo-random from a seed
// with the minimal standard generator (Park and Miller, 16807 mod 2^31 - 1).

#include <cstdint>

#include "engine/run_state.h"

namespace velmora {

/// The generator's modulus, the Mersenne prime 2^31 - 1.
inline constexpr std::uint32_t kRandomModulus = 2147483647u;
/// The generator's multiplier.
inline constexpr std::uint32_t kRandomMultiplier = 16807u;
/// Value of the generator before any fill; never observable in data.
inline constexpr std::uint32_t kRandomInitialState = 12345678u;

/// One generator step, 16807 * state mod (2^31 - 1), for any 32-bit state.
/// The 46-bit product is folded onto itself (2^31 is 1 modulo 2^31 - 1), which
/// gives exactly what Schrage's decomposition gives, without a division.
inline std::uint32_t nextState(std::uint32_t state) noexcept
{
    const std::uint64_t product = std::uint64_t{state} * kRandomMultiplier;
    std::uint64_t folded = (product & kRandomModulus) + (product >> 31);  // < 2^32
    folded = (folded & kRandomModulus) + (folded >> 31);                 // <= 2^31
    return static_cast<std::uint32_t>(folded >= kRandomModulus ? folded - kRandomModulus : folded);
}

/// The generator state, shared by every fill; each fill seeds it first.
struct RandomGenerator {
    std::uint32_t state = kRandomInitialState;
    /// Draws made since the last seed, discarded ones included.
    std::uint64_t draws = 0;

    void seed(std::uint32_t s) noexcept
    {
        state = s;
        draws = 0;
    }
    /// Advances one step and returns the state modulo `size` (never 0).
    std::uint32_t next(std::uint32_t size) noexcept
    {
        state = nextState(state);
        ++draws;
        return state % size;
    }
};

/// The generator of the whole program (generation runs on one thread at a time).
RandomGenerator& randomGenerator();

/// data[p] = p for p from n - 1 down to 0.
void fillAscending(std::uint32_t* data, std::uint32_t n);
/// data[n - 1 - k] = k for k from 0: n - 1, n - 2, ..., 0.
void fillDescending(std::uint32_t* data, std::uint32_t n);
/// Random values in [low, high], last position first. With `distinct` (the
/// animation page's array) every value is placed once: repeats are drawn again.
void fillRandom(RandomGenerator& random, std::uint32_t seed, std::uint32_t* data, std::uint32_t n,
                std::uint32_t low, std::uint32_t high, bool distinct);

/// Fills the run's data from its settings; a presorting other than Ascending
/// or Descending is stored back as Unsorted. Tests the run's cancel flag
/// between chunks of a large fill and throws RunAborted when it is set.
void generateData(RunState& run);

}  // namespace velmora
