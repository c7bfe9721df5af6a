// velmora-bench: the benchmark page's job from a shell, over the same engine.

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>

#include "cli/bench_host.h"
#include "cli/bench_options.h"
#include "engine/data_generation.h"
#include "engine/scratch.h"
#include "engine/worker.h"
#include "text/text_catalogue.h"

namespace velmora::cli {

namespace {

/// How often the loop looks at the run and at Ctrl+C while it waits.
constexpr int kPollMs = 5;
/// The counter timer's period, as on the pages.
constexpr auto kStatusPeriod = std::chrono::milliseconds(100);

/// Ctrl+C reaches the waiting loop through this pipe: writing to it is all
/// a signal handler may safely do.
int interruptPipe[2] = {-1, -1};

extern "C" void onInterrupt(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(interruptPipe[1], &byte, 1);
    errno = saved;
}

bool installInterruptHandler()
{
    if (pipe2(interruptPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return false;
    }
    struct sigaction action {};
    action.sa_handler = &onInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return sigaction(SIGINT, &action, nullptr) == 0;
}

/// Waits up to `ms` for Ctrl+C; true once it has been pressed.
bool interrupted(int ms)
{
    pollfd fd{interruptPipe[0], POLLIN, 0};
    return poll(&fd, 1, ms) > 0 && (fd.revents & POLLIN) != 0;
}

void printError(const std::string& message)
{
    std::fprintf(stderr, "velmora-bench: %s\n", message.c_str());
}

/// The UI thread's part while a run goes on: the 100 ms status refresh, and
/// Ctrl+C as the Cancel button. False when the run was cancelled.
bool waitForRun(RunState& run, BenchHost& host)
{
    auto nextRefresh = std::chrono::steady_clock::now() + kStatusPeriod;
    while (run.running.load(std::memory_order_relaxed)) {
        if (interrupted(kPollMs)) {
            host.closeOutput();
            cancelRun(run);
            return false;
        }
        if (std::chrono::steady_clock::now() >= nextRefresh) {
            host.refreshStatusLine();
            nextRefresh += kStatusPeriod;
        }
    }
    joinFinishedWorker(run);
    host.clearStatusLine();
    return true;
}

/// The settings a page writes into the run before it starts one: no delay
/// (nothing is drawn), and the value range of the page's data.
void loadSettings(RunState& run, const Options& options, bool animated)
{
    run.animated = animated;
    run.delayMs = 0;
    run.delayPosition = DelayPosition::AfterEachPass;
    run.presorting = options.presorting;
    run.elementCount = options.elements;
    run.rangeLow = 0;
    // Benchmark values span 2^32 - 1 values (a range size that does not wrap);
    // the animation page's are 0 to n - 1.
    run.rangeHigh = animated ? options.elements - 1 : 4294967294u;
    run.seed = options.seed;
}

int runBenchmark(RunState& run, BenchHost& host, const Options& options)
{
    loadSettings(run, options, false);
    run.data = static_cast<std::uint32_t*>(allocateBlock(std::uint64_t{options.elements} * 4));
    if (run.data == nullptr) {
        printError(text(TXT_ERR_NO_MEMORY));
        return kExitUsage;
    }
    // From here the run owns the block; its end path releases it.
    host.printHeader();
    startRun(run, host);
    if (!waitForRun(run, host)) {
        return kExitInterrupted;
    }
    return host.exitStatus();
}

int runAnimated(RunState& run, BenchHost& host, const Options& options)
{
    host.printHeader();
    for (std::size_t i = 0; i < kAlgorithmCount; ++i) {
        if (!options.ticked[i]) {
            continue;
        }
        if (interrupted(0)) {
            return kExitInterrupted;
        }
        // What the animation page does when it becomes current and when its
        // settings change: its own array, regenerated from the seed.
        loadSettings(run, options, true);
        run.data = run.animationData.data();
        generateData(run);

        host.prepareAnimatedRun(i);
        startRun(run, host);
        if (!waitForRun(run, host)) {
            return kExitInterrupted;
        }
        host.reportAnimatedRun();
    }
    return host.exitStatus();
}

}  // namespace

int main(int argc, char** argv)
{
    const ParseResult parsed = parseCommandLine(argc, argv, tickCount());
    if (!parsed.run) {
        if (!parsed.output.empty()) {
            std::fputs(parsed.output.c_str(), stdout);
        } else {
            printError(parsed.error);
        }
        return parsed.status;
    }
    const Options& options = parsed.options;
    setActiveLanguage(options.language);
    if (!installInterruptHandler()) {
        printError("cannot watch for Ctrl+C");
        return kExitUsage;
    }

    RunState run;
    BenchHost host(run, options, isatty(STDERR_FILENO) == 1);
    return options.animated ? runAnimated(run, host, options) : runBenchmark(run, host, options);
}

}  // namespace velmora::cli

int main(int argc, char** argv)
{
    return velmora::cli::main(argc, argv);
}
