#pragma once
// The hook policies every algorithm is written over. An algorithm is a
// template over one of these; it calls, in its fixed order:
//   countComparison, showComparison, then the test;
//   the writes, countExchange, showWrite per written position, paceExchange;
//   pacePass where its pass begins.
// BenchmarkHooks only count; AnimatedHooks also draw and pace; PlainHooks
// do nothing at all and exist so the benchmarks can measure what counting costs.

#include <algorithm>
#include <cstdint>

#include "engine/run_control.h"
#include "engine/run_state.h"

namespace velmora {

/// The pacing rule: keeps the steps of an animated run on a grid of
/// delayMs intervals from the algorithm's start, sleeping (interruptibly)
/// when early and moving the grid when late. Throws RunAborted on cancel.
void waitForNextStep(RunState& run);

/// Leave an algorithm whose run was cancelled or whose stack is used up;
/// kept out of line and cold.
[[noreturn]] void throwRunAborted();
[[noreturn]] void throwStackExhausted();

class BenchmarkLoopHooks;

namespace hooks_detail {

/// The counting of BenchmarkHooks: local counters that the compiler can keep
/// in registers, published to the run state every kPublishInterval counts,
/// where the cancel flag is tested too.
class Counting {
public:
    /// Counts between two publications: the UI, which reads every 100 ms,
    /// lags by microseconds, and cancel is seen within as long.
    static constexpr std::uint32_t kPublishInterval = 4096;

    explicit Counting(RunState& run) noexcept
        : m_run(&run),
          m_comparisons(readCounter(run.comparisons)),
          m_exchanges(readCounter(run.exchanges))
    {
    }

    [[nodiscard]] RunState& run() noexcept { return *m_run; }

    /// Counts one comparison; call it right before the comparison.
    void countComparison()
    {
        ++m_comparisons;
        step();
    }
    /// Counts one element write or one swap.
    void countExchange()
    {
        ++m_exchanges;
        step();
    }
    /// Counts one comparison and one exchange, publishing where the two
    /// calls in that order would.
    void countComparisonAndExchange()
    {
        if (m_untilPublish > 2) [[likely]] {
            m_untilPublish -= 2;
            ++m_comparisons;
            ++m_exchanges;
        } else {
            countComparison();
            countExchange();
        }
    }
    /// Counts `count` element writes that write(done, k) makes k at a time:
    /// the pieces end where counting one by one would publish, so the counts
    /// published and the point where a cancel is seen stay the same.
    template <class Write>
    void countExchanges(std::uint32_t count, Write write)
    {
        for (std::uint32_t done = 0; done != count;) {
            const auto piece = static_cast<std::uint32_t>(std::min<std::uint64_t>(count - done, m_untilPublish));
            write(done, piece);
            done += piece;
            m_exchanges += piece;
            m_untilPublish -= piece;
            if (m_untilPublish == 0) [[unlikely]] {
                publish();
            }
        }
    }
    void pacePass() noexcept {}
    void showComparison(std::uint32_t, std::uint32_t) noexcept {}
    void showComparison(std::uint32_t) noexcept {}
    void showWrite(std::uint32_t) noexcept {}
    void paceExchange() noexcept {}

    /// The counting of one hot loop; this one must not count while it lives.
    [[nodiscard]] BenchmarkLoopHooks local() noexcept;

protected:
    void store() noexcept
    {
        m_run->comparisons.store(m_comparisons, std::memory_order_relaxed);
        m_run->exchanges.store(m_exchanges, std::memory_order_relaxed);
    }

private:
    void step()
    {
        if (--m_untilPublish == 0) [[unlikely]] {
            publish();
        }
    }
    // Inline, so that the counters need not leave registers on the hot path;
    // only the throw is out of line.
    void publish()
    {
        m_untilPublish = kPublishInterval;
        store();
        if (m_run->cancel.requested()) [[unlikely]] {
            throwRunAborted();
        }
    }

    RunState* m_run;
    std::uint64_t m_comparisons;
    std::uint64_t m_exchanges;
    // 64 bits like the counters, so that no store of a 32-bit element can
    // alias it as far as the compiler knows.
    std::uint64_t m_untilPublish = kPublishInterval;
};

}  // namespace hooks_detail

/// Counting only, for the benchmark page. Counts are published every
/// kPublishInterval counts; once more by finish() when the algorithm returns,
/// and by checkStack() before it gives up for lack of stack, so the final
/// counts are exact either way. The policy has no destructor on purpose: one
/// that published would make every count a store to memory, since the
/// unwinding path would need the counters there.
///
/// An algorithm hands the policy down by reference, so in its loops the
/// counters are memory the compiler must keep up to date: the cold publish
/// path calls out, and that call might read them. Hot loops therefore count
/// through local(), a copy that lives in the loop's own frame and hands its
/// counts back when it goes out of scope; the other policies return
/// themselves there.
class BenchmarkHooks : public hooks_detail::Counting {
public:
    explicit BenchmarkHooks(RunState& run) noexcept : Counting(run) {}
    BenchmarkHooks(const BenchmarkHooks&) = delete;
    BenchmarkHooks& operator=(const BenchmarkHooks&) = delete;

    /// Publishes the final counts; the variant calls it once the algorithm returns.
    void finish() noexcept { store(); }
    /// The recursive steps' stack check: publishes, then throws StackExhausted.
    void checkStack()
    {
        if (stackNearlyExhausted()) [[unlikely]] {
            store();
            throwStackExhausted();
        }
    }
};

/// BenchmarkHooks' counting inside one loop: the same counts, the same
/// publication points. Its counts go back to the counting it was taken from
/// at the end of the scope, also when a cancel unwinds it (that publishes
/// nothing). A loop that calls a function with a loop of its own hands it
/// this policy, which takes its own local() there.
class BenchmarkLoopHooks : public hooks_detail::Counting {
public:
    explicit BenchmarkLoopHooks(Counting& owner) noexcept : Counting(owner), m_owner(owner) {}
    ~BenchmarkLoopHooks() { m_owner = *this; }
    BenchmarkLoopHooks(const BenchmarkLoopHooks&) = delete;
    BenchmarkLoopHooks& operator=(const BenchmarkLoopHooks&) = delete;

private:
    Counting& m_owner;
};

inline BenchmarkLoopHooks hooks_detail::Counting::local() noexcept
{
    return BenchmarkLoopHooks(*this);
}

/// Counting, drawing and pacing, for the animation page. Every call tests the
/// cancel flag and reads the delay settings afresh, so a change made on the
/// page during a run takes effect at the next hook.
class AnimatedHooks {
public:
    explicit AnimatedHooks(RunState& run) noexcept : m_run(run) {}

    [[nodiscard]] RunState& run() noexcept { return m_run; }

    /// Counts one comparison; call it right before the comparison.
    void countComparison() { bump(m_run.comparisons); }
    /// Counts one element write or one swap.
    void countExchange() { bump(m_run.exchanges); }
    /// Pauses at the start of a pass when the delay applies after each pass.
    void pacePass();
    /// Highlights the two compared positions during the comparison pause.
    void showComparison(std::uint32_t a, std::uint32_t b);
    /// Highlights one tested position during the comparison pause.
    void showComparison(std::uint32_t a);
    /// Redraws a written position (animated runs only; independent of the delay).
    void showWrite(std::uint32_t position);
    /// Pauses after an exchange when the delay applies after each exchange.
    void paceExchange();
    /// Hot loops use the policy itself (see BenchmarkHooks::local()).
    AnimatedHooks& local() noexcept { return *this; }
    void finish() noexcept {}
    void checkStack() { velmora::checkStack(); }

private:
    void bump(std::atomic<std::uint64_t>& counter)
    {
        checkCancel();
        counter.store(counter.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }
    void checkCancel() const
    {
        if (m_run.cancel.requested()) [[unlikely]] {
            throw RunAborted{};
        }
    }
    [[nodiscard]] bool pausesAt(DelayPosition position) const noexcept
    {
        return m_run.delayMs.load(std::memory_order_relaxed) != 0 &&
               m_run.delayPosition.load(std::memory_order_relaxed) == position;
    }
    void draw(std::uint32_t position, bool highlighted);

    RunState& m_run;
};

/// No counting, no drawing: the same loops bare, for the cost benchmarks.
class PlainHooks {
public:
    explicit PlainHooks(RunState& run) noexcept : m_run(run) {}
    [[nodiscard]] RunState& run() noexcept { return m_run; }
    void countComparison() noexcept {}
    void countExchange() noexcept {}
    void countComparisonAndExchange() noexcept {}
    template <class Write>
    void countExchanges(std::uint32_t count, Write write)
    {
        write(0, count);
    }
    void pacePass() noexcept {}
    void showComparison(std::uint32_t, std::uint32_t) noexcept {}
    void showComparison(std::uint32_t) noexcept {}
    void showWrite(std::uint32_t) noexcept {}
    void paceExchange() noexcept {}
    PlainHooks& local() noexcept { return *this; }
    void finish() noexcept {}
    void checkStack() { velmora::checkStack(); }

private:
    RunState& m_run;
};

}  // namespace velmora
