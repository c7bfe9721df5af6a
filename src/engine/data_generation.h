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
    folded = (folded & kRandomModulus) + (folded >> 31);                  // <= 2^31
    return static_cast<std::uint32_t>(folded >= kRandomModulus ? folded - kRandomModulus : folded);
}

/// a * b mod (2^31 - 1) for a and b below 2^31 - 1. The 62-bit product folds
/// to below twice the modulus, so one conditional subtraction (written as a
/// minimum, so that it vectorises) finishes it.
constexpr std::uint32_t mulMod(std::uint32_t a, std::uint32_t b) noexcept
{
    const std::uint64_t product = std::uint64_t{a} * b;
    const auto folded = static_cast<std::uint32_t>((product & kRandomModulus) + (product >> 31));
    const std::uint32_t reduced = folded - kRandomModulus;  // wraps above `folded` when folded < modulus
    return reduced < folded ? reduced : folded;
}

/// 16807^steps mod (2^31 - 1), by repeated squaring: the factor that carries
/// a state `steps` generator steps ahead.
constexpr std::uint32_t jumpMultiplier(std::uint64_t steps) noexcept
{
    std::uint32_t result = 1;
    std::uint32_t square = kRandomMultiplier;
    for (; steps != 0; steps >>= 1) {
        if (steps & 1u) {
            result = mulMod(result, square);
        }
        square = mulMod(square, square);
    }
    return result;
}

/// The state `steps` generator steps after `state`, for any 32-bit state:
/// nextState is multiplication by 16807 modulo 2^31 - 1 even for the states
/// at and above the modulus that a large seed starts from.
constexpr std::uint32_t jumpAhead(std::uint32_t state, std::uint64_t steps) noexcept
{
    return steps == 0 ? state : mulMod(state % kRandomModulus, jumpMultiplier(steps));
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

/// data[p] = p: 0, 1, ..., n - 1. Nothing reads the array while it is filled,
/// so the order of the writes is free.
void fillAscending(std::uint32_t* data, std::uint32_t n);
/// data[n - 1 - k] = k: n - 1, n - 2, ..., 0.
void fillDescending(std::uint32_t* data, std::uint32_t n);
/// Random values in [low, high], last position first. With `distinct` (the
/// animation page's array) every value is placed once: repeats are drawn again.
void fillRandom(RandomGenerator& random, std::uint32_t seed, std::uint32_t* data, std::uint32_t n,
                std::uint32_t low, std::uint32_t high, bool distinct);

/// Benchmark fills of fewer elements stay on the calling thread. Starting
/// and joining a thread costs about what filling 2^15 to 2^16 elements does;
/// measured on 15 cores (bench_data_generation, BM_Threshold), two threads
/// only break even at 2^17 elements and are 1.2 times faster at 2^18.
inline constexpr std::uint32_t kParallelFillThreshold = 1u << 18;
/// Elements per fill thread above the threshold (two threads at least): a
/// fill of a few million elements takes a few milliseconds, and on a busy
/// machine each further thread can hold up the join by as much again.
inline constexpr std::uint32_t kElementsPerFillThread = kParallelFillThreshold;
/// Fill threads of one benchmark fill at most, the calling thread included.
inline constexpr unsigned kMaxFillThreads = 64;

/// Threads a benchmark fill of n elements uses: 1 below kParallelFillThreshold,
/// otherwise one per kElementsPerFillThread elements but at least two, and
/// at most one per core (and kMaxFillThreads).
unsigned fillThreadCount(std::uint32_t n);

/// Fills the run's data from its settings; a presorting other than Ascending
/// or Descending is stored back as Unsorted. Benchmark data of
/// kParallelFillThreshold elements or more are filled in contiguous chunks by
/// fillThreadCount(n) threads, each random chunk starting from the state the
/// serial fill has there (by jumpAhead), so the array and the generator's
/// final state are those of the serial fill. The animation page's array is
/// filled serially. Every fill thread tests the run's cancel flag between
/// chunks; all are joined before RunAborted is thrown, so none outlives the
/// call.
void generateData(RunState& run);
/// generateData with `threads` fill threads (1: serial on the calling thread)
/// for benchmark data; for tests and measurements.
void generateData(RunState& run, unsigned threads);

}  // namespace velmora
