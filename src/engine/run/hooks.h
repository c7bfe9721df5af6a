#pragma once
// The hook policies every algorithm is written over. An algorithm is a
// template over a HookPolicy; it calls, in its fixed order:
//   countComparison, showComparison, then the test;
//   the writes, countExchange, showWrite per written position, paceExchange;
//   pacePass where its pass begins.
// BenchmarkHooks only count; AnimatedHooks also draw and pace; PlainHooks
// do nothing at all and exist so the benchmarks can measure what counting costs.
// Policies that draw nothing also count in blocks (CountsInBlocks), and every
// hot loop counts through the policy's loop hooks (withLoopHooks).

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "engine/run/run_control.h"
#include "engine/run/run_state.h"

namespace velmora {

/// What every hook policy provides: the run it reports to, the two counts,
/// the highlights and redraws, the two pauses and the recursive steps' stack
/// check, each callable in the order the header comment gives. LoopHooks is
/// what the policy's hot loops count through (see withLoopHooks): the policy
/// itself (a reference type) or a copy of its counting (an object type).
template <class Hooks>
concept HookPolicy = requires(Hooks& hooks, std::uint32_t position) {
    { hooks.run() } -> std::same_as<RunState&>;
    hooks.countComparison();
    hooks.countExchange();
    hooks.showComparison(position, position);
    hooks.showComparison(position);
    hooks.showWrite(position);
    hooks.paceExchange();
    hooks.pacePass();
    hooks.checkStack();
    typename Hooks::LoopHooks;
};

/// What a policy that draws nothing adds: counts that several steps give at
/// once. countComparisonAndExchange() is countComparison() then
/// countExchange(); countExchanges(count, write) has write(done, k) make the
/// next k of `count` element writes and counts them, in pieces that end where
/// counting one by one would publish. A loop whose own variables give its
/// counts runs in pieces of at most stepsBeforePublish(c) steps of c counts
/// each (at least one step) and counts each piece with countSteps.
template <class Hooks>
concept CountsInBlocks =
    HookPolicy<Hooks> && requires(Hooks& hooks, std::uint32_t count, void (*write)(std::uint32_t, std::uint32_t)) {
        hooks.countComparisonAndExchange();
        hooks.countExchanges(count, write);
        { hooks.stepsBeforePublish(count) } -> std::same_as<std::uint32_t>;
        hooks.countSteps(std::uint64_t{0}, std::uint64_t{0});
    };

/// What a policy adds whose array another thread reads while the run writes
/// it (the display's full redraws during an animated run): every element
/// write under it is a relaxed atomic store, and the reader loads relaxed.
template <class Hooks>
concept WritesShownArray = HookPolicy<Hooks> && Hooks::kArrayIsShown;

/// The pacing rule: keeps the steps of an animated run on a grid of
/// delayMs intervals from the algorithm's start, sleeping (interruptibly)
/// when early and moving the grid when late. While the run's gate is closed
/// (paused) it waits there instead, and the grid restarts when the run goes
/// on. Throws RunAborted on cancel.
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
    /// lags by some 0.1 ms at most, and cancel is seen within as long. Loops
    /// that count in pieces end a piece here or, short passes, at the end of
    /// the pass (steps::comparePieces): at 4096 the piece ends (a
    /// mispredicted exit and a fresh start of the loop) cost Ripplesort a
    /// third and Shakersort a fifth of their time.
    static constexpr std::uint32_t kPublishInterval = 65536;

    /// Hot loops count through a copy of the counting in their own frame.
    using LoopHooks = BenchmarkLoopHooks;

    explicit Counting(RunState& run) noexcept
        : m_run(&run), m_comparisons(readCounter(run.comparisons)), m_exchanges(readCounter(run.exchanges))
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
    /// Steps of `countsPerStep` counts a loop may make before the counts are
    /// due; at least 1, so that every piece gets on.
    [[nodiscard]] std::uint32_t stepsBeforePublish(std::uint32_t countsPerStep) const noexcept
    {
        const std::uint64_t steps = m_untilPublish / countsPerStep;
        return steps == 0 ? 1 : static_cast<std::uint32_t>(steps);
    }
    /// Counts what a piece of a loop did at once; publishes once the
    /// countdown is used up (a piece of stepsBeforePublish steps passes it by
    /// less than one step).
    void countSteps(std::uint64_t comparisons, std::uint64_t exchanges)
    {
        m_comparisons += comparisons;
        m_exchanges += exchanges;
        const std::uint64_t counts = comparisons + exchanges;
        if (counts >= m_untilPublish) [[unlikely]] {
            publish();
        } else {
            m_untilPublish -= counts;
        }
    }
    void pacePass() noexcept {}
    void showComparison(std::uint32_t, std::uint32_t) noexcept {}
    void showComparison(std::uint32_t) noexcept {}
    void showWrite(std::uint32_t) noexcept {}
    void paceExchange() noexcept {}
    /// The recursive steps' stack check: publishes, then throws StackExhausted.
    void checkStack()
    {
        if (stackNearlyExhausted()) [[unlikely]] {
            store();
            throwStackExhausted();
        }
    }

    /// Takes over the counts and the countdown of a loop's copy, which
    /// counted in place of this counting while it lived.
    void takeCountsFrom(const Counting& loop) noexcept
    {
        m_comparisons = loop.m_comparisons;
        m_exchanges = loop.m_exchanges;
        m_untilPublish = loop.m_untilPublish;
    }

protected:
    Counting(const Counting&) = default;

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
        if (m_run->cancel.requested() || pastStopTime(*m_run)) [[unlikely]] {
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
/// through BenchmarkLoopHooks (see withLoopHooks).
class BenchmarkHooks : public hooks_detail::Counting {
public:
    explicit BenchmarkHooks(RunState& run) noexcept : Counting(run) {}
    BenchmarkHooks(const BenchmarkHooks&) = delete;
    BenchmarkHooks& operator=(const BenchmarkHooks&) = delete;

    /// Publishes the final counts; the variant calls it once the algorithm returns.
    void finish() noexcept { store(); }
};

/// BenchmarkHooks' counting inside one loop: a copy of the counts in the
/// loop's own frame, with the same publication points. withLoopHooks hands
/// its counts back when the loop returns; a cancel that unwinds it needs no
/// hand-back, since the publication that saw the cancel stored them. A loop
/// that calls a function with a loop of its own hands it this policy, which
/// takes its own copy there.
class BenchmarkLoopHooks : public hooks_detail::Counting {
public:
    explicit BenchmarkLoopHooks(const Counting& owner) noexcept : Counting(owner) {}
    /// The copy for a loop inside this one.
    BenchmarkLoopHooks(const BenchmarkLoopHooks&) = default;
    BenchmarkLoopHooks& operator=(const BenchmarkLoopHooks&) = delete;
};

/// Runs a hot loop, body(loopHooks), over the loop hooks of `policy` and
/// returns what body returns. For a policy whose LoopHooks is a copy, the
/// copy counts in place of the policy while body runs and its counts go back
/// to the policy when body returns; the other policies are their own loop
/// hooks. Body must not use `policy` itself.
///
/// Both this function and the bodies are inlined into the algorithm
/// (bodies say so with __attribute__((always_inline))): a body left out of
/// line gets the copy by address, so its counters live in memory, and the
/// variables it captures by reference are loaded again after every element
/// write, which might have changed them as far as the compiler knows.
template <HookPolicy Hooks, class Body>
[[gnu::always_inline]] inline decltype(auto) withLoopHooks(Hooks& policy, Body&& body)
{
    using LoopHooks = typename Hooks::LoopHooks;
    if constexpr (std::is_reference_v<LoopHooks>) {
        return std::forward<Body>(body)(policy);
    } else {
        LoopHooks loop(policy);
        if constexpr (std::is_void_v<decltype(std::forward<Body>(body)(loop))>) {
            std::forward<Body>(body)(loop);
            policy.takeCountsFrom(loop);
        } else {
            decltype(auto) result = std::forward<Body>(body)(loop);
            policy.takeCountsFrom(loop);
            return result;
        }
    }
}

/// Counting, drawing and pacing, for the animation page. Every call tests the
/// cancel flag and reads the delay settings afresh, so a change made on the
/// page during a run takes effect at the next hook.
class AnimatedHooks {
public:
    /// Every step is seen by the policy itself, hot loops included.
    using LoopHooks = AnimatedHooks&;
    /// The display redraws the whole array while the run writes it.
    static constexpr bool kArrayIsShown = true;

    explicit AnimatedHooks(RunState& run) noexcept : m_run(run) {}

    [[nodiscard]] RunState& run() noexcept { return m_run; }

    /// The listing's site of the steps that follow (steps::at).
    void at(std::uint8_t site) noexcept { m_point.site = site; }
    /// The values of the listing's variables from here on (steps::variables).
    void setVariables(const StepVariables& variables) noexcept { m_point.variables = variables; }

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
    /// RunState::hookExtras, loaded once per hook.
    [[nodiscard]] std::uint8_t extras() const noexcept { return m_run.hookExtras.load(std::memory_order_relaxed); }
    /// A pacing point of `position`: counted as a step when it is the run's
    /// delay position, and it waits when a delay is set or the run is paused.
    [[nodiscard]] bool pausesAt(DelayPosition position, std::uint8_t extras) noexcept
    {
        if (m_run.delayPosition.load(std::memory_order_relaxed) != position) {
            return false;
        }
        m_run.pacePoints.store(m_run.pacePoints.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        return m_run.delayMs.load(std::memory_order_relaxed) != 0 || (extras & kHookPaused) != 0;
    }
    void draw(std::uint32_t position, bool highlighted);
    /// Sounds the elements at `a` and `b` (b = kNoPosition: only a). The
    /// hooks call it only while the sound bit is set, so that, off, the sound
    /// costs them no call.
    static constexpr std::uint32_t kNoPosition = ~std::uint32_t{0};
    [[gnu::cold, gnu::noinline]] void sound(std::uint32_t a, std::uint32_t b = kNoPosition);
    /// Hands a pause point to the run's step listener, when there is one.
    void reportStep(StepKind kind, std::uint32_t a = kNoPosition, std::uint32_t b = kNoPosition)
    {
        if (m_run.steps != nullptr) [[unlikely]] {
            report(kind, a, b);
        }
    }
    [[gnu::cold, gnu::noinline]] void report(StepKind kind, std::uint32_t a, std::uint32_t b);

    RunState& m_run;
    /// The site, variables and written positions of the next pause point.
    StepPoint m_point;
};

/// What stepsBeforePublish gives under a policy that never publishes.
inline constexpr std::uint32_t kNeverPublishes = 0xFFFFFFFFu;

/// No counting, no drawing: the same loops bare, for the cost benchmarks.
class PlainHooks {
public:
    using LoopHooks = PlainHooks&;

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
    /// Loops run in one piece.
    [[nodiscard]] std::uint32_t stepsBeforePublish(std::uint32_t) const noexcept { return kNeverPublishes; }
    void countSteps(std::uint64_t, std::uint64_t) noexcept {}
    void pacePass() noexcept {}
    void showComparison(std::uint32_t, std::uint32_t) noexcept {}
    void showComparison(std::uint32_t) noexcept {}
    void showWrite(std::uint32_t) noexcept {}
    void paceExchange() noexcept {}
    void finish() noexcept {}
    void checkStack() { velmora::checkStack(); }

private:
    RunState& m_run;
};

static_assert(CountsInBlocks<BenchmarkHooks> && CountsInBlocks<BenchmarkLoopHooks> && CountsInBlocks<PlainHooks>);
static_assert(HookPolicy<AnimatedHooks> && !CountsInBlocks<AnimatedHooks>, "the animated run sees every step");

}  // namespace velmora
