#pragma once
// Pause and single step of an animated run: a gate beside the run's cancel
// token. The page opens and closes it; the pacing tests it at each pacing
// point and waits there while it is closed. Unused, it costs the pacing one
// relaxed load of a flag.

#include <atomic>
#include <cstdint>

namespace velmora {

class CancelToken;

class StepGate {
public:
    /// Waits and wake-ups go through `wake`, so a cancel releases a waiting
    /// worker as it releases every other wait of the run.
    explicit StepGate(CancelToken& wake) noexcept : m_wake(wake) {}
    StepGate(const StepGate&) = delete;
    StepGate& operator=(const StepGate&) = delete;

    /// Whether the run is paused: the one test at each pacing point.
    [[nodiscard]] bool closed() const noexcept { return m_closed.load(std::memory_order_relaxed); }

    /// Closes the gate: the run stops at its next pacing point, or at the one
    /// it is sleeping at, since the pacing sleep ends at once.
    void pause();
    /// Opens the gate; the run goes on.
    void resume();
    /// While closed: lets the run go on to its next pacing point, where it
    /// waits again. Each call is one step. Nothing while open.
    void step();
    /// Open, no steps granted: the state each run starts and ends in.
    void reset();

    /// The worker's side, at a pacing point: returns at once while the gate
    /// is open; while it is closed, waits for a step (and uses it up) or for
    /// resume. False when the run's cancel ended the wait.
    bool pass();

    /// Pacing points the run has stopped at since the last reset, the one it
    /// waits at included: how a watcher knows that a step has arrived.
    [[nodiscard]] std::uint32_t stops() const noexcept { return m_stops.load(std::memory_order_relaxed); }

private:
    CancelToken& m_wake;
    std::atomic<bool> m_closed{false};
    std::atomic<std::uint32_t> m_stops{0};
    std::uint32_t m_steps = 0;  // granted and not yet used; guarded by m_wake's lock
};

}  // namespace velmora
