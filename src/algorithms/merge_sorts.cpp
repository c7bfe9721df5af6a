#include "algorithms/merge_sorts.h"

#include "engine/hooks.h"

namespace velmora {

namespace {

/// Runs one sort over a fresh policy of the run; the benchmark policy
/// publishes its final counts when it goes out of scope.
template <class Hooks, class Sort>
void runWith(RunState& run, std::uint32_t* a, std::uint32_t n, Sort sort)
{
    Hooks hooks(run);
    sort(hooks, a, n);
}

}  // namespace

void twoWayMergesortAnimated(RunState& run, std::uint32_t* a, std::uint32_t n)
{
    runWith<AnimatedHooks>(run, a, n, twoWayMergesort<AnimatedHooks>);
}
void twoWayMergesortBenchmark(RunState& run, std::uint32_t* a, std::uint32_t n)
{
    runWith<BenchmarkHooks>(run, a, n, twoWayMergesort<BenchmarkHooks>);
}
void twoWayMergesortPlain(RunState& run, std::uint32_t* a, std::uint32_t n)
{
    runWith<PlainHooks>(run, a, n, twoWayMergesort<PlainHooks>);
}

void straightTwoWayMergesortAnimated(RunState& run, std::uint32_t* a, std::uint32_t n)
{
    runWith<AnimatedHooks>(run, a, n, straightTwoWayMergesort<AnimatedHooks>);
}
void straightTwoWayMergesortBenchmark(RunState& run, std::uint32_t* a, std::uint32_t n)
{
    runWith<BenchmarkHooks>(run, a, n, straightTwoWayMergesort<BenchmarkHooks>);
}
void straightTwoWayMergesortPlain(RunState& run, std::uint32_t* a, std::uint32_t n)
{
    runWith<PlainHooks>(run, a, n, straightTwoWayMergesort<PlainHooks>);
}

void naturalTwoWayMergesortAnimated(RunState& run, std::uint32_t* a, std::uint32_t n)
{
    runWith<AnimatedHooks>(run, a, n, naturalTwoWayMergesort<AnimatedHooks>);
}
void naturalTwoWayMergesortBenchmark(RunState& run, std::uint32_t* a, std::uint32_t n)
{
    runWith<BenchmarkHooks>(run, a, n, naturalTwoWayMergesort<BenchmarkHooks>);
}
void naturalTwoWayMergesortPlain(RunState& run, std::uint32_t* a, std::uint32_t n)
{
    runWith<PlainHooks>(run, a, n, naturalTwoWayMergesort<PlainHooks>);
}

}  // namespace velmora
