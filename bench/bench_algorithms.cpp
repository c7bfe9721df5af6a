// What counting costs: every algorithm of the catalogue, its benchmark
// variant (vb) beside its plain variant (vp: the same loops over a policy that
// counts nothing) and beside a plain version written straight from its steps
// (op, plain_sorts.cpp), on the same random data in one run. Quadratic
// algorithms run on 2x10^4 and 10^5 elements, the others on 10^6 and 10^7.
// Each iteration sorts a fresh copy with each of the three, in a rotating
// order, times each sort alone with a steady clock (scratch requests
// included, released blocks returned to the system outside the time) and
// checks the result against a std::sort of the input. The counters give the
// best time of each, the ratios vb/vp and vb/op of the best times, the same
// ratios as the median over the rounds (rvb/vp, rvb/op: each round's three
// sorts side by side), and the benchmark variant's ns per comparison and per
// exchange (0 where it makes none):
//   taskset -c 3 build/bench/bench_algorithms --benchmark_counters_tabular=true
// bench/link_order_check runs it in two builds whose algorithms are linked
// in opposite orders.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "algorithms/catalogue.h"
#include "engine/data/data_generation.h"
#include "engine/memory/scratch.h"
#include "engine/run/run_state.h"
#include "plain_sorts.h"

namespace velmora {
namespace {

/// Whether catalogue entry `index` takes quadratic time (Shellsort, about
/// n^1.3, does not): smaller sizes for those.
bool quadratic(std::size_t index)
{
    return algorithmEntry(index).growth == study::CountGrowth::Quadratic;
}
constexpr std::array<std::uint32_t, 2> kQuadraticElements{20'000, 100'000};
constexpr std::array<std::uint32_t, 2> kFastElements{1'000'000, 10'000'000};
/// Rounds of the three sorts per case: the best of each counts.
constexpr int kSmallRounds = 5;
constexpr int kLargeRounds = 3;
/// Random data as the benchmark page makes them, from a fixed seed so that
/// every run measures the same array.
constexpr std::uint32_t kSeed = 20061;
constexpr std::uint32_t kRangeHigh = 4'294'967'294u;

/// One sort of a fresh copy of `input` into `work`: false when the result is wrong.
using TimedSort = std::function<bool(std::vector<std::uint32_t>& work)>;

/// Sorts `work` (a copy of `input`) with `sort`; returns the seconds it
/// took, or a negative value when the result is wrong.
double timedSort(const TimedSort& sort, const std::vector<std::uint32_t>& input,
                 const std::vector<std::uint32_t>& sorted, std::vector<std::uint32_t>& work)
{
    work = input;
    // The blocks of the last sort are back with the system before this one starts.
    waitForReleases();
    const auto start = std::chrono::steady_clock::now();
    const bool ok = sort(work);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    benchmark::DoNotOptimize(work.data());
    if (!ok || work != sorted) {
        return -1;
    }
    return elapsed.count();
}

/// The median of `values` (not empty); the mean of the middle two for an even count.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

/// The counts of the last run of a catalogue variant.
struct Counts {
    std::uint64_t comparisons = 0;
    std::uint64_t exchanges = 0;
};

/// A catalogue variant in a fresh run; its counts go to `counts` when given.
TimedSort catalogueSort(SortVariant variant, Counts* counts = nullptr)
{
    return [variant, counts](std::vector<std::uint32_t>& work) {
        auto run = std::make_unique<RunState>();
        resetRunStart(*run);
        run->data = work.data();
        run->elementCount = static_cast<std::uint32_t>(work.size());
        variant(*run, work.data(), run->elementCount);
        if (counts != nullptr) {
            *counts = {readCounter(run->comparisons), readCounter(run->exchanges)};
        }
        return run->error == RunError::None;
    };
}

void threeVersions(benchmark::State& state, std::size_t index, std::uint32_t n)
{
    const AlgorithmEntry& entry = algorithmEntry(index);
    std::vector<std::uint32_t> input(n);
    RandomGenerator random;
    fillRandom(random, kSeed, input.data(), n, 0, kRangeHigh, false);
    std::vector<std::uint32_t> sorted = input;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::uint32_t> work(n);

    const plain::PlainSort op = plain::kPlainSorts[index];
    Counts counts;
    const std::array<TimedSort, 3> sorts{
        catalogueSort(entry.benchmarkVariant, &counts),
        catalogueSort(entry.plainVariant),
        [op](std::vector<std::uint32_t>& w) { return op(w.data(), static_cast<std::uint32_t>(w.size())); },
    };
    std::array<double, 3> best{};
    best.fill(std::numeric_limits<double>::infinity());
    std::vector<double> roundVbVp;
    std::vector<double> roundVbOp;
    std::size_t first = 0;
    for (auto _ : state) {
        double total = 0;
        std::array<double, 3> round{};
        for (std::size_t k = 0; k < sorts.size(); ++k) {
            const std::size_t which = (first + k) % sorts.size();
            const double seconds = timedSort(sorts[which], input, sorted, work);
            if (seconds < 0) {
                state.SkipWithError("a version left the data unsorted or failed");
                return;
            }
            best[which] = std::min(best[which], seconds);
            round[which] = seconds;
            total += seconds;
        }
        roundVbVp.push_back(round[0] / round[1]);
        roundVbOp.push_back(round[0] / round[2]);
        first = (first + 1) % sorts.size();
        state.SetIterationTime(total);
    }
    state.counters["n"] = n;
    state.counters["vb_ms"] = best[0] * 1e3;
    state.counters["vp_ms"] = best[1] * 1e3;
    state.counters["op_ms"] = best[2] * 1e3;
    state.counters["vb/vp"] = best[0] / best[1];
    state.counters["vb/op"] = best[0] / best[2];
    // The same ratios from each round's three sorts, run back to back: on a
    // machine whose speed changes for seconds at a time (a host shared with
    // others), the best times of the three may come from different moments,
    // and the median of the rounds' ratios compares like with like.
    state.counters["rvb/vp"] = median(roundVbVp);
    state.counters["rvb/op"] = median(roundVbOp);
    // The per-operation view: the benchmark variant's best time over its own
    // step counts, so that algorithms compare by what a step costs them.
    const auto perStep = [&](std::uint64_t steps) {
        return steps == 0 ? 0.0 : best[0] * 1e9 / static_cast<double>(steps);
    };
    state.counters["ns/cmp"] = perStep(counts.comparisons);
    state.counters["ns/exch"] = perStep(counts.exchanges);
}

/// Two benchmarks per catalogue entry, named by index, name and size.
bool registerAll()
{
    for (std::size_t index = 0; index < kAlgorithmCount; ++index) {
        const AlgorithmEntry& entry = algorithmEntry(index);
        const auto& sizes = quadratic(index) ? kQuadraticElements : kFastElements;
        for (std::size_t s = 0; s < sizes.size(); ++s) {
            // Built in a buffer: g++ 12 warns (-Wrestrict, wrongly) about the
            // std::string concatenation this would be at -O3.
            std::array<char, 96> buffer{};
            std::snprintf(buffer.data(), buffer.size(), "%02zu_%s/%u", index, entry.name, sizes[s]);
            std::string name = buffer.data();
            std::replace(name.begin(), name.end(), ' ', '_');
            benchmark::RegisterBenchmark(name.c_str(), threeVersions, index, sizes[s])
                ->Iterations(s == 0 ? kSmallRounds : kLargeRounds)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
    return true;
}

const bool registered = registerAll();

}  // namespace
}  // namespace velmora
