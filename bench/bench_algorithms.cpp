// What counting costs: every algorithm of the catalogue, its benchmark
// variant beside its plain variant (the same loops over a policy that counts
// nothing), on the same random data in one run. Each iteration sorts a fresh
// copy with each variant, alternating which goes first, times each sort alone
// with a steady clock and checks the result against a std::sort of the input.
// The counters give the best time of each and the ratio instrumented / plain:
//   build/bench/bench_algorithms --benchmark_counters_tabular=true

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "algorithms/catalogue.h"
#include "engine/data_generation.h"
#include "engine/run_state.h"

namespace velmora {
namespace {

/// Catalogue indexes 0 to 6 take quadratic time: fewer elements, fewer rounds.
constexpr std::size_t kFirstFastAlgorithm = 7;
constexpr std::uint32_t kQuadraticElements = 20'000;
constexpr std::uint32_t kFastElements = 1'000'000;
constexpr int kQuadraticRounds = 3;
constexpr int kFastRounds = 7;
/// Random data as the benchmark page makes them, from a fixed seed so that
/// every run measures the same array.
constexpr std::uint32_t kSeed = 20061;
constexpr std::uint32_t kRangeHigh = 4'294'967'294u;

/// Sorts `work` (a copy of `input`) with `variant` in a fresh run; returns the
/// seconds the sort took, or a negative value when the result is wrong.
double timedSort(SortVariant variant, const std::vector<std::uint32_t>& input, const std::vector<std::uint32_t>& sorted,
                 std::vector<std::uint32_t>& work)
{
    work = input;
    auto run = std::make_unique<RunState>();
    resetRunStart(*run);
    run->data = work.data();
    run->elementCount = static_cast<std::uint32_t>(work.size());
    const auto start = std::chrono::steady_clock::now();
    variant(*run, work.data(), run->elementCount);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    benchmark::DoNotOptimize(work.data());
    if (run->error != RunError::None || work != sorted) {
        return -1;
    }
    return elapsed.count();
}

void instrumentedAgainstPlain(benchmark::State& state, std::size_t index)
{
    const AlgorithmEntry& entry = algorithmEntry(index);
    const std::uint32_t n = index < kFirstFastAlgorithm ? kQuadraticElements : kFastElements;
    std::vector<std::uint32_t> input(n);
    RandomGenerator random;
    fillRandom(random, kSeed, input.data(), n, 0, kRangeHigh, false);
    std::vector<std::uint32_t> sorted = input;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::uint32_t> work(n);

    double bestInstrumented = std::numeric_limits<double>::infinity();
    double bestPlain = std::numeric_limits<double>::infinity();
    bool instrumentedFirst = true;
    for (auto _ : state) {
        double instrumented = 0;
        double plain = 0;
        if (instrumentedFirst) {
            instrumented = timedSort(entry.benchmarkVariant, input, sorted, work);
            plain = timedSort(entry.plainVariant, input, sorted, work);
        } else {
            plain = timedSort(entry.plainVariant, input, sorted, work);
            instrumented = timedSort(entry.benchmarkVariant, input, sorted, work);
        }
        instrumentedFirst = !instrumentedFirst;
        if (instrumented < 0 || plain < 0) {
            state.SkipWithError("a variant left the data unsorted or failed");
            return;
        }
        state.SetIterationTime(instrumented + plain);
        bestInstrumented = std::min(bestInstrumented, instrumented);
        bestPlain = std::min(bestPlain, plain);
    }
    state.counters["n"] = n;
    state.counters["instrumented_ms"] = bestInstrumented * 1e3;
    state.counters["plain_ms"] = bestPlain * 1e3;
    state.counters["ratio"] = bestInstrumented / bestPlain;
}

/// One benchmark per catalogue entry, named by index and name.
bool registerAll()
{
    for (std::size_t index = 0; index < kAlgorithmCount; ++index) {
        const AlgorithmEntry& entry = algorithmEntry(index);
        std::string name = (index < 10 ? "0" : "") + std::to_string(index) + "_";
        for (const char* c = entry.name; *c != '\0'; ++c) {
            name += *c == ' ' ? '_' : *c;
        }
        benchmark::RegisterBenchmark(name.c_str(), instrumentedAgainstPlain, index)
            ->Iterations(index < kFirstFastAlgorithm ? kQuadraticRounds : kFastRounds)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}

const bool registered = registerAll();

}  // namespace
}  // namespace velmora
