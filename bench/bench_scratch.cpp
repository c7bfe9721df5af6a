// What a scratch request costs inside a run's timed region: a fresh block
// of the given size asked for and made present, in either way the program
// can do it (the kernel populating each chunk, or a write to every page),
// side by side in one run. The block is given back and its unmapping waited
// for outside the time, so every request starts from the same state: no
// page of the block is there before it is asked for.
//   taskset -c 2-9 build/bench/bench_scratch --benchmark_counters_tabular=true

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include "engine/memory/scratch.h"
#include "engine/run/cancel_token.h"

namespace velmora {
namespace {

/// One timed request of `bytes` made present by `method`, then given back
/// and its unmapping waited for outside the time; false, with the error
/// set, when the block could not be had.
bool timeRequest(benchmark::State& state, std::uint64_t bytes, PrefaultMethod method)
{
    CancelToken cancel;
    const auto start = std::chrono::steady_clock::now();
    void* block = allocateBlock(bytes);
    const bool present = block != nullptr && prefaultBlock(cancel, block, bytes, method);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(elapsed.count());
    releaseBlock(block);
    waitForReleases();
    if (!present) {
        state.SkipWithError("the block could not be had");
    }
    return present;
}

void BM_ScratchRequest(benchmark::State& state)
{
    const auto method = static_cast<PrefaultMethod>(state.range(0));
    const auto bytes = static_cast<std::uint64_t>(state.range(1));
    for (auto _ : state) {
        if (!timeRequest(state, bytes, method)) {
            break;
        }
    }
    state.SetLabel(method == PrefaultMethod::Populate ? "populate" : "touch");
}

// 4 * 10^6 bytes: the scratch of Bucketsort or a Mergesort at 10^6
// elements; 2^28 bytes: at 2^26 elements.
BENCHMARK(BM_ScratchRequest)
    ->ArgsProduct({{static_cast<long>(PrefaultMethod::Populate), static_cast<long>(PrefaultMethod::Touch)},
                   {4'000'000, 1L << 28}})
    ->ArgNames({"method", "bytes"})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

/// The populated request of 2^28 bytes after the last block has been back
/// with the system for `rest_ms` (outside the time). Where the machine is a
/// guest whose kernel reports free memory to its host (free page reporting:
/// /sys/module/page_reporting; 2 s here), pages free that long have been
/// handed back, and the request pays the host's backing of each on top of
/// the kernel's zeroing; without such reporting both rests cost the same.
void BM_ScratchRequestAfterRest(benchmark::State& state)
{
    const auto rest = std::chrono::milliseconds(state.range(0));
    for (auto _ : state) {
        std::this_thread::sleep_for(rest);
        if (!timeRequest(state, std::uint64_t{1} << 28, PrefaultMethod::Populate)) {
            break;
        }
    }
}

BENCHMARK(BM_ScratchRequestAfterRest)
    ->ArgName("rest_ms")
    ->Arg(0)
    ->Arg(3000)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora

BENCHMARK_MAIN();
