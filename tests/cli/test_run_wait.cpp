// The wait of velmora-bench's main thread over a fake host: which wake or
// key ends it, and Ctrl+C heard whatever wake came before.

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <stop_token>
#include <thread>

#include <gtest/gtest.h>

#include "cli/run_wait.h"

namespace velmora::cli {
namespace {

using namespace std::chrono_literals;

struct FakeHost {
    bool failed = false;
    int closed = 0;
    int cleared = 0;
    [[nodiscard]] bool outputFailed() const { return failed; }
    void closeOutput() { ++closed; }
    void refreshStatusLine() {}
    void clearStatusLine() { ++cleared; }
};

/// The Ctrl+C pipe and the wake eventfd, as velmora-bench sets them up.
class Channels {
public:
    Channels()
    {
        EXPECT_EQ(pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK), 0);
        m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        EXPECT_GE(m_wake, 0);
    }
    ~Channels()
    {
        close(m_pipe[0]);
        close(m_pipe[1]);
        close(m_wake);
    }
    Channels(const Channels&) = delete;
    Channels& operator=(const Channels&) = delete;

    [[nodiscard]] WaitChannels channels() const { return {m_pipe[0], m_wake}; }
    void pressCtrlC() const
    {
        const char byte = 1;
        EXPECT_EQ(write(m_pipe[1], &byte, 1), 1);
    }
    void wake() const
    {
        const std::uint64_t one = 1;
        EXPECT_EQ(write(m_wake, &one, sizeof one), 8);
    }
    [[nodiscard]] bool wakePending() const
    {
        pollfd fd{m_wake, POLLIN, 0};
        return poll(&fd, 1, 0) == 1;
    }

private:
    int m_pipe[2] = {-1, -1};
    int m_wake = -1;
};

TEST(RunWait, EachWayOfEndingARun)
{
    struct Case {
        const char* name;
        bool outputFails;
        bool endsRun;     // the worker clears `running` before its wake
        bool pressCtrlC;  // instead of a wake
        RunOutcome expected;
        int closed;
    };
    const Case cases[] = {
        {"the run's end", false, true, false, RunOutcome::Finished, 0},
        {"a failed output", true, false, false, RunOutcome::OutputFailed, 1},
        {"Ctrl+C", false, false, true, RunOutcome::Interrupted, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Channels channels;
        RunState run;
        run.running.store(true);
        FakeHost host;
        host.failed = c.outputFails;
        std::jthread worker([&] {
            std::this_thread::sleep_for(20ms);
            if (c.endsRun) {
                run.running.store(false, std::memory_order_release);
            }
            c.pressCtrlC ? channels.pressCtrlC() : channels.wake();
        });
        EXPECT_EQ(waitForRun(run, host, channels.channels(), false), c.expected);
        EXPECT_EQ(host.closed, c.closed);
    }
}

TEST(RunWait, CtrlCIsHeardAfterAWakeLeftOverFromTheLastRun)
{
    const Channels channels;
    channels.wake();  // the last run's end, which its wait never polled for
    RunState run;
    run.running.store(true);
    FakeHost host;
    std::jthread keys([&](const std::stop_token& stop) {
        std::this_thread::sleep_for(50ms);
        channels.pressCtrlC();
        // Ends the run after 3 s in any case, so that a wait deaf to Ctrl+C
        // fails the test instead of hanging it.
        for (int step = 0; step < 300 && !stop.stop_requested(); ++step) {
            std::this_thread::sleep_for(10ms);
        }
        run.running.store(false, std::memory_order_release);
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(waitForRun(run, host, channels.channels(), false), RunOutcome::Interrupted);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
}

TEST(RunWait, ForgettingTakesEveryPendingWake)
{
    const Channels channels;
    channels.wake();
    channels.wake();
    forgetWakes(channels.channels().wake);
    EXPECT_FALSE(channels.wakePending());
    forgetWakes(channels.channels().wake);  // none pending: no wait
}

}  // namespace
}  // namespace velmora::cli
