// The pause gate between the page and a worker at its pacing points: pause
// holds, each step lets exactly one point go by, resume and cancel release,
// and pausing ends a pacing sleep at once.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/run_state.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;

/// Waits up to five seconds for `done`; the busy machine may be slow.
template <class Predicate>
bool eventually(Predicate done)
{
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

/// A worker that goes through pacing points one after the other, as an
/// animated run does, until `points` have gone by or the gate reports cancel.
class PacingWorker {
public:
    PacingWorker(RunState& run, int points)
        : m_thread([this, &run, points] {
              for (int i = 0; i < points; ++i) {
                  if (!run.gate.pass()) {
                      m_cancelled = true;
                      return;
                  }
                  ++m_passed;
              }
          })
    {
    }
    ~PacingWorker() { m_thread.join(); }
    int passed() const { return m_passed; }
    bool cancelled() const { return m_cancelled; }

private:
    std::atomic<int> m_passed{0};
    std::atomic<bool> m_cancelled{false};
    std::thread m_thread;
};

TEST(StepGate, OpenGatePassesEveryPoint)
{
    RunState run;
    EXPECT_FALSE(run.gate.closed());
    run.gate.step();  // a step while running is nothing
    PacingWorker worker(run, 1000);
    EXPECT_TRUE(eventually([&] { return worker.passed() == 1000; }));
}

TEST(StepGate, PauseHoldsEachStepPassesOnePointResumeReleases)
{
    RunState run;
    run.gate.pause();
    EXPECT_TRUE(run.gate.closed());
    PacingWorker worker(run, 10);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(worker.passed(), 0);

    for (int k = 1; k <= 3; ++k) {
        run.gate.step();
        EXPECT_TRUE(eventually([&] { return worker.passed() == k; })) << "step " << k;
        std::this_thread::sleep_for(10ms);
        EXPECT_EQ(worker.passed(), k) << "one step let more than one point go by";
        EXPECT_TRUE(run.gate.closed());
    }
    // Two quick steps are two points.
    run.gate.step();
    run.gate.step();
    EXPECT_TRUE(eventually([&] { return worker.passed() == 5; }));

    run.gate.resume();
    EXPECT_FALSE(run.gate.closed());
    EXPECT_TRUE(eventually([&] { return worker.passed() == 10; }));
    EXPECT_FALSE(worker.cancelled());
}

TEST(StepGate, PauseForgetsStepsGrantedBefore)
{
    RunState run;
    run.gate.pause();
    run.gate.step();
    run.gate.step();
    run.gate.pause();
    PacingWorker worker(run, 5);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(worker.passed(), 0);
    run.cancel.request();
}

TEST(StepGate, CancelReleasesAPausedWorker)
{
    RunState run;
    run.gate.pause();
    PacingWorker worker(run, 5);
    std::this_thread::sleep_for(10ms);
    run.cancel.request();
    EXPECT_TRUE(eventually([&] { return worker.cancelled(); }));
    EXPECT_EQ(worker.passed(), 0);
}

TEST(StepGate, PauseEndsAPacingSleepAtOnceAndCancelStillWins)
{
    RunState run;
    std::atomic<bool> slept{false};
    std::atomic<bool> notCancelled{false};
    std::thread sleeper([&] {
        notCancelled = run.cancel.sleepFor(60'000);
        slept = true;
    });
    // Paused again until it wakes: a pause that comes before the sleep
    // begins has nothing to end.
    EXPECT_TRUE(eventually([&] {
        run.gate.pause();
        return slept.load();
    }));
    sleeper.join();
    EXPECT_TRUE(notCancelled);

    run.cancel.request();
    EXPECT_FALSE(run.cancel.sleepFor(60'000));
}

TEST(StepGate, EachRunStartsAndEndsOpen)
{
    RunState run;
    run.gate.pause();
    resetRunStart(run);
    EXPECT_FALSE(run.gate.closed());
    run.gate.pause();
    resetRunEnd(run);
    EXPECT_FALSE(run.gate.closed());
}

}  // namespace
}  // namespace velmora
