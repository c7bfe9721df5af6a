// Bucketsort's cost per element as n grows, beside the memory floor of the
// same work: one read sweep plus four streaming-copy passes between the
// array and a second block, which is what any four-pass distribution must at
// least move. Sizes 2^20 to 2^28 and the two sizes between powers of two the
// collapse was seen against (1.6 * 10^7 and 1.34 * 10^8); `--big` adds 2^30
// and 10^9 (8 GiB of data and scratch at once). Bucketsort runs as the
// benchmark page runs it: the benchmark variant on fresh random data, its
// scratch request (a fresh block, touched by several threads) in the time;
// the floor runs on blocks whose pages are already there.
// BM_BucketsortReusedScratch takes its scratch from the C library's heap
// instead, as the program did before its blocks came fresh: the same run
// without most of its first touches. BM_ScatterPasses times the four passes
// alone in either scatter form (0 direct, 1 buffered). BM_BucketsortVsFloor
// runs the sort and the floor in turns, each round both, for the ratio of
// the two under the same state of the machine. One thread sorts;
// pin it for steadier figures:
//   taskset -c 2 build/bench/bench_bucketsort --benchmark_counters_tabular=true
// (the scratch touching then runs on that one core too; leave the pinning
// out to see the program's own figure).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "algorithms/catalogue.h"
#include "algorithms/comb_bucket_sorts.h"
#include "engine/data/data_generation.h"
#include "engine/memory/scratch.h"
#include "engine/run/hooks.h"
#include "engine/run/run_state.h"
#include "plain_sorts.h"

namespace velmora {
namespace {

const std::size_t kBucketsort = algorithmIndex("Bucketsort").value();

/// ns per element of Bucketsort by size, for the ratio counters.
std::map<std::uint32_t, double>& bucketsortFigures()
{
    static std::map<std::uint32_t, double> figures;
    return figures;
}

/// A block of n elements from the program's allocator, its pages touched.
class Block {
public:
    explicit Block(std::uint32_t n)
        : m_data(static_cast<std::uint32_t*>(allocateBlock(std::uint64_t{n} * sizeof(std::uint32_t))))
    {
        if (m_data != nullptr) {
            std::memset(m_data, 0, std::uint64_t{n} * sizeof(std::uint32_t));
        }
    }
    ~Block()
    {
        releaseBlock(m_data);
        waitForReleases();
    }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    [[nodiscard]] std::uint32_t* data() const { return m_data; }

private:
    std::uint32_t* m_data;
};

/// The array and a second block of n elements each, their pages touched.
struct TwoBlocks {
    explicit TwoBlocks(std::uint32_t n) : data(n), other(n) {}
    /// False, with the benchmark's error set, when either could not be had.
    bool present(benchmark::State& state) const
    {
        if (data.data() == nullptr || other.data() == nullptr) {
            state.SkipWithError("no blocks to be had");
            return false;
        }
        return true;
    }
    Block data;
    Block other;
};

/// Sets `run` up for random data over the whole value range in data[0, n).
void setUpRandomRun(RunState& run, std::uint32_t* data, std::uint32_t n)
{
    run.data = data;
    run.elementCount = n;
    run.presorting = Presorting::Unsorted;
    run.rangeLow = 0;
    run.rangeHigh = 4294967294u;
}

void BM_Bucketsort(benchmark::State& state)
{
    const auto n = static_cast<std::uint32_t>(state.range(0));
    const Block data(n);
    if (data.data() == nullptr) {
        state.SkipWithError("no data block to be had");
        return;
    }
    RunState run;
    setUpRandomRun(run, data.data(), n);
    const SortVariant variant = algorithmEntry(kBucketsort).benchmarkVariant;
    // range(1): the scratch from the C library's heap, which hands the
    // last run's block out again with its pages already there.
    std::optional<ScopedAllocator> heap;
    if (state.range(1) != 0) {
        heap.emplace([](std::uint64_t bytes) { return std::malloc(bytes); });
    }
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        run.seed = static_cast<std::uint32_t>(state.iterations() + 1);
        resetRunStart(run);
        generateData(run);
        waitForReleases();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        variant(run, run.data, n);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        seconds += took.count();
        if (run.error != RunError::None || readCounter(run.exchanges) != 4 * std::uint64_t{n} ||
            !std::is_sorted(run.data, run.data + n)) {
            state.SkipWithError("not sorted, or other counts");
            return;
        }
    }
    const double ns = seconds * 1e9 / static_cast<double>(state.iterations()) / n;
    state.counters["ns_per_elem"] = ns;
    if (heap) {
        return;
    }
    bucketsortFigures()[n] = ns;
    if (bucketsortFigures().count(1u << 20) != 0) {
        state.counters["x_2^20"] = ns / bucketsortFigures()[1u << 20];
    }
}

/// Bucketsort (the benchmark variant, as the benchmark page runs it) beside
/// its plain version in bench_algorithms, a four-pass LSD radix sort (one
/// histogram sweep, four direct scatters, its scratch taken as Bucketsort's),
/// on the same fresh random data, in turns within one run; the best time of
/// each and their ratio.
void BM_BucketsortVsLsdRadix(benchmark::State& state)
{
    const auto n = static_cast<std::uint32_t>(state.range(0));
    const Block data(n);
    if (data.data() == nullptr) {
        state.SkipWithError("no data block to be had");
        return;
    }
    RunState run;
    setUpRandomRun(run, data.data(), n);
    run.seed = 7;
    const SortVariant variant = algorithmEntry(kBucketsort).benchmarkVariant;
    // best[0] Bucketsort's, best[1] the radix sort's.
    double best[2] = {1e30, 1e30};
    for (auto _ : state) {
        double total = 0;
        for (int which = 0; which < 2; ++which) {
            resetRunStart(run);
            generateData(run);
            waitForReleases();
            const auto start = std::chrono::steady_clock::now();
            bool ok;
            if (which == 0) {
                variant(run, run.data, n);
                ok = run.error == RunError::None;
            } else {
                ok = plain::bucketsort(run.data, n);
            }
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            if (!ok || !std::is_sorted(run.data, run.data + n)) {
                state.SkipWithError("not sorted, or no scratch");
                return;
            }
            best[which] = std::min(best[which], took.count());
            total += took.count();
        }
        state.SetIterationTime(total);
    }
    state.counters["bucketsort_ms"] = best[0] * 1e3;
    state.counters["lsd_radix_ms"] = best[1] * 1e3;
    state.counters["bucketsort_x_lsd"] = best[0] / best[1];
}

/// The four passes alone in one scatter form (range(1): 0 direct, 1
/// buffered), on blocks whose pages are already there, on the same random
/// data every time and with its histograms taken once: what the form itself costs, in ns per
/// element and pass. Shows where the buffered form wins, and that the
/// direct one collapses where the bucket streams collide (2^24, 2^27).
void BM_ScatterPasses(benchmark::State& state)
{
    using bucket_detail::Scatter;
    const auto n = static_cast<std::uint32_t>(state.range(0));
    const Scatter form = state.range(1) == 0 ? Scatter::Direct : Scatter::Buffered;
    const Block data(n);
    const Block other(n);
    const auto buffers = std::make_unique<bucket_detail::BucketBuffers>();
    if (data.data() == nullptr || other.data() == nullptr) {
        state.SkipWithError("no blocks to be had");
        return;
    }
    RunState run;
    setUpRandomRun(run, data.data(), n);
    run.seed = 1;
    generateData(run);
    bucket_detail::PassEnds ends;
    bucket_detail::sweepHistograms(run, data.data(), n, ends);
    double seconds = 0;
    for (auto _ : state) {
        // The same random data every time, so the histograms hold.
        generateData(run);
        BenchmarkHooks hooks(run);
        const auto start = std::chrono::steady_clock::now();
        for (std::uint32_t pass = 0; pass < bucket_detail::kPasses; ++pass) {
            const bool intoArray = pass % 2 == 1;
            bucket_detail::distributeInBlocks(hooks, intoArray ? other.data() : data.data(),
                                              intoArray ? data.data() : other.data(), n, 8 * pass, ends[pass], form,
                                              buffers.get());
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        hooks.finish();
        state.SetIterationTime(took.count());
        seconds += took.count();
    }
    if (!std::is_sorted(data.data(), data.data() + n)) {
        state.SkipWithError("not sorted");
        return;
    }
    state.counters["ns_per_elem_pass"] =
        seconds * 1e9 / static_cast<double>(state.iterations()) / n / bucket_detail::kPasses;
}

/// Copies source[0, n) to destination with streaming stores where the
/// alignment allows.
void streamingCopy(const std::uint32_t* source, std::uint32_t* destination, std::uint32_t n)
{
#if defined(__SSE2__)
    std::uint32_t k = 0;
    for (; k < n && reinterpret_cast<std::uintptr_t>(destination + k) % 16 != 0; ++k) {
        destination[k] = source[k];
    }
    for (; k + 4 <= n; k += 4) {
        _mm_stream_si128(reinterpret_cast<__m128i*>(destination + k),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + k)));
    }
    for (; k < n; ++k) {
        destination[k] = source[k];
    }
    _mm_sfence();
#else
    std::memcpy(destination, source, std::uint64_t{n} * sizeof(std::uint32_t));
#endif
}

/// The floor's work: a read sweep of data[0, n), then four streaming copies
/// of it between data and other, on one thread.
void floorPasses(std::uint32_t* data, std::uint32_t* other, std::uint32_t n)
{
    std::uint32_t sum = 0;
    for (std::uint32_t k = 0; k < n; ++k) {
        sum += data[k];
    }
    benchmark::DoNotOptimize(sum);
    for (int round = 0; round < 2; ++round) {
        streamingCopy(data, other, n);
        streamingCopy(other, data, n);
    }
}

/// The floor: a read sweep of the array, then four streaming copies of it
/// between the array and a second block, on one thread, both blocks' pages there.
void BM_MemoryFloor(benchmark::State& state)
{
    const auto n = static_cast<std::uint32_t>(state.range(0));
    const TwoBlocks blocks(n);
    if (!blocks.present(state)) {
        return;
    }
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        floorPasses(blocks.data.data(), blocks.other.data(), n);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        seconds += took.count();
    }
    const double ns = seconds * 1e9 / static_cast<double>(state.iterations()) / n;
    state.counters["ns_per_elem"] = ns;
    if (bucketsortFigures().count(n) != 0) {
        state.counters["bucketsort_x_floor"] = bucketsortFigures()[n] / ns;
    }
}

/// The median of `values`.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t half = values.size() / 2;
    return values.size() % 2 == 1 ? values[half] : (values[half - 1] + values[half]) / 2;
}

/// Bucketsort (as in BM_Bucketsort: fresh random data, a fresh scratch block
/// in the time) and the memory floor of BM_MemoryFloor in turns within one
/// run, so that both see the same state of the machine; the best and the
/// median time of each, and their ratios. The best ratio is the one the
/// algorithm owns: on a host that takes freed memory back (free page
/// reporting), a scratch block made of such pages costs the host's backing
/// of every page on top (bench_scratch's BM_ScratchRequestAfterRest), which
/// the median shows.
void BM_BucketsortVsFloor(benchmark::State& state)
{
    const auto n = static_cast<std::uint32_t>(state.range(0));
    const TwoBlocks blocks(n);
    if (!blocks.present(state)) {
        return;
    }
    std::uint32_t* const data = blocks.data.data();
    std::uint32_t* const other = blocks.other.data();
    RunState run;
    setUpRandomRun(run, data, n);
    const SortVariant variant = algorithmEntry(kBucketsort).benchmarkVariant;
    std::vector<double> times[2];
    for (auto _ : state) {
        run.seed = static_cast<std::uint32_t>(times[0].size() + 1);
        resetRunStart(run);
        generateData(run);
        waitForReleases();
        auto start = std::chrono::steady_clock::now();
        variant(run, run.data, n);
        const std::chrono::duration<double> sorted = std::chrono::steady_clock::now() - start;
        if (run.error != RunError::None || !std::is_sorted(run.data, run.data + n)) {
            state.SkipWithError("not sorted, or no scratch");
            return;
        }
        start = std::chrono::steady_clock::now();
        floorPasses(data, other, n);
        const std::chrono::duration<double> floor = std::chrono::steady_clock::now() - start;
        times[0].push_back(sorted.count());
        times[1].push_back(floor.count());
        state.SetIterationTime(sorted.count() + floor.count());
    }
    const double perElement = 1e9 / n;
    const double bestSort = *std::min_element(times[0].begin(), times[0].end());
    const double bestFloor = *std::min_element(times[1].begin(), times[1].end());
    state.counters["sort_ns_best"] = bestSort * perElement;
    state.counters["floor_ns_best"] = bestFloor * perElement;
    state.counters["x_floor_best"] = bestSort / bestFloor;
    state.counters["sort_ns_median"] = median(times[0]) * perElement;
    state.counters["x_floor_median"] = median(times[0]) / median(times[1]);
}

void registerSize(std::uint32_t n)
{
    benchmark::RegisterBenchmark("BM_BucketsortReusedScratch", BM_Bucketsort)
        ->Args({n, 1})
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(n >= (1u << 28) ? 0.1 : 0.5);
    benchmark::RegisterBenchmark("BM_Bucketsort", BM_Bucketsort)
        ->Args({n, 0})
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(n >= (1u << 28) ? 0.1 : 0.5);
    benchmark::RegisterBenchmark("BM_MemoryFloor", BM_MemoryFloor)
        ->Arg(n)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(n >= (1u << 28) ? 0.1 : 0.5);
}

void registerVsFloor(std::uint32_t n)
{
    benchmark::RegisterBenchmark("BM_BucketsortVsFloor", BM_BucketsortVsFloor)
        ->Arg(n)
        ->Iterations(n >= (1u << 27) ? 5 : 9)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

}  // namespace
}  // namespace velmora

int main(int argc, char** argv)
{
    // --big is ours; everything else goes to Google Benchmark.
    bool big = false;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--big") == 0) {
            big = true;
        } else {
            rest.push_back(argv[i]);
        }
    }
    for (std::uint32_t n = 1u << 20; n <= 1u << 28; n *= 2) {
        velmora::registerSize(n);
        if (n == 1u << 23) {
            velmora::registerSize(16'000'000);
        }
        if (n == 1u << 27) {
            velmora::registerSize(134'000'000);
        }
    }
    for (const std::uint32_t n : {1u << 22, 16'000'000u, 1u << 24, 1u << 27}) {
        benchmark::RegisterBenchmark("BM_ScatterPasses", velmora::BM_ScatterPasses)
            ->Args({n, 0})
            ->Args({n, 1})
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.5);
    }
    for (const std::uint32_t n : {1'000'000u, 10'000'000u}) {
        benchmark::RegisterBenchmark("BM_BucketsortVsLsdRadix", velmora::BM_BucketsortVsLsdRadix)
            ->Arg(n)
            ->Iterations(n > 1'000'000u ? 10 : 30)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    for (std::uint32_t n = 1u << 23; n <= 1u << 28; n *= 2) {
        velmora::registerVsFloor(n);
    }
    if (big) {
        velmora::registerSize(1'000'000'000);
        velmora::registerSize(1u << 30);
        velmora::registerVsFloor(1u << 30);
    }
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
