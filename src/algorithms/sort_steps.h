#pragma once
// The element operations the algorithms are written in, over any hook policy
// of engine/hooks.h. Each keeps the fixed order of counting, writing, drawing
// and pacing, so an algorithm only says which positions it touches.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "algorithms/listing_sites.h"
#include "engine/run/hooks.h"

namespace velmora::steps {

/// Whether a policy is told where its steps come from: the animated one.
template <class Hooks>
concept SeesSites = requires(Hooks& hooks, std::uint8_t site, const StepVariables& variables) {
    hooks.at(site);
    hooks.setVariables(variables);
};

/// Names the listing's site of the steps that follow. Nothing at all for a
/// policy that is not told: the statement is discarded when it compiles.
template <class Hooks, class Site>
[[gnu::always_inline]] inline void at(Hooks& hooks, Site site)
{
    if constexpr (SeesSites<Hooks>) {
        hooks.at(static_cast<std::uint8_t>(site));
    }
}

/// Gives the values of the listing's variables, in its order; like at(),
/// nothing for a policy that is not told.
template <class Hooks, class... Values>
[[gnu::always_inline]] inline void variables(Hooks& hooks, Values... values)
{
    static_assert(sizeof...(Values) <= kSiteVariables);
    if constexpr (SeesSites<Hooks>) {
        hooks.setVariables({static_cast<std::uint8_t>(sizeof...(Values)), {static_cast<std::uint32_t>(values)...}});
    }
}

}  // namespace velmora::steps

/// steps::at and steps::variables as the algorithms call them: inside an
/// algorithm template the whole statement is discarded for a policy that is
/// not told, before any code exists, so that the benchmark variants compile
/// to exactly what they were without them (even an empty inlined call can
/// move the compiler's choices for the code around it).
#define VELMORA_SITE(hooks, site)                                                      \
    if constexpr (::velmora::steps::SeesSites<std::remove_cvref_t<decltype(hooks)>>) { \
        ::velmora::steps::at(hooks, site);                                             \
    }
#define VELMORA_VARIABLES(hooks, ...)                                                  \
    if constexpr (::velmora::steps::SeesSites<std::remove_cvref_t<decltype(hooks)>>) { \
        ::velmora::steps::variables(hooks, __VA_ARGS__);                               \
    }

namespace velmora::steps {

/// 1 when `value` is above `other`, else 0, from the sign of their 64-bit
/// difference: the outcome of a branch-free step as a number to count or
/// add. Written as a comparison, g++ may turn the count and the min/max
/// beside it back into a branch, which mispredicts every other step on
/// random data.
constexpr std::uint32_t aboveAsNumber(std::uint32_t value, std::uint32_t other) noexcept
{
    return static_cast<std::uint32_t>((std::uint64_t{other} - std::uint64_t{value}) >> 63);
}

/// Announces a comparison of positions `first` and `second` (shown in that
/// order); the caller makes the test right after.
template <HookPolicy Hooks>
inline void compare(Hooks& hooks, std::uint32_t first, std::uint32_t second)
{
    hooks.countComparison();
    hooks.showComparison(first, second);
}

/// Stores one element, plainly.
template <HookPolicy Hooks>
inline void store(std::uint32_t* a, std::uint32_t position, std::uint32_t value)
{
    a[position] = value;
}

/// store for a policy whose array is read by another thread meanwhile: a
/// relaxed atomic store, so that the reads see the old value or the new one.
template <WritesShownArray Hooks>
inline void store(std::uint32_t* a, std::uint32_t position, std::uint32_t value)
{
    std::atomic_ref<std::uint32_t>(a[position]).store(value, std::memory_order_relaxed);
}

/// Swaps a[first] and a[second]: one exchange, both positions redrawn,
/// `first` first, then one exchange pause.
template <HookPolicy Hooks>
inline void swapElements(Hooks& hooks, std::uint32_t* a, std::uint32_t first, std::uint32_t second)
{
    const std::uint32_t kept = a[first];
    store<Hooks>(a, first, a[second]);
    store<Hooks>(a, second, kept);
    hooks.countExchange();
    hooks.showWrite(first);
    hooks.showWrite(second);
    hooks.paceExchange();
}

/// Writes one element: one exchange, the position redrawn, one exchange pause.
template <HookPolicy Hooks>
inline void writeElement(Hooks& hooks, std::uint32_t* a, std::uint32_t position, std::uint32_t value)
{
    store<Hooks>(a, position, value);
    hooks.countExchange();
    hooks.showWrite(position);
    hooks.paceExchange();
}

/// A swap inside a loop whose scans count and publish: for a policy that
/// draws, exactly swapElements; for the others a plain swap, added to
/// `deferred`, which countDeferred counts when the loop is done.
template <HookPolicy Hooks>
inline void swapDeferred(Hooks& hooks, std::uint32_t* a, std::uint32_t first, std::uint32_t second, std::uint32_t&)
{
    swapElements(hooks, a, first, second);
}

template <CountsInBlocks Hooks>
inline void swapDeferred(Hooks&, std::uint32_t* a, std::uint32_t first, std::uint32_t second, std::uint32_t& deferred)
{
    std::swap(a[first], a[second]);
    ++deferred;
}

/// Counts the swaps swapDeferred left (none for a policy that draws).
template <HookPolicy Hooks>
inline void countDeferred(Hooks&, std::uint32_t)
{
}

template <CountsInBlocks Hooks>
inline void countDeferred(Hooks& hooks, std::uint32_t deferred)
{
    hooks.countSteps(0, deferred);
}

/// A comparison of `first` and `second` (counted and shown) whose outcome
/// moves one element into a block that is not on display: take() makes the
/// test and the move, which counts one exchange but is neither drawn nor
/// paced.
template <HookPolicy Hooks, class Take>
inline void compareAndMoveAside(Hooks& hooks, std::uint32_t first, std::uint32_t second, Take take)
{
    compare(hooks, first, second);
    take();
    hooks.countExchange();
}

/// compareAndMoveAside for a policy that draws nothing: both counts at once,
/// before take().
template <CountsInBlocks Hooks, class Take>
inline void compareAndMoveAside(Hooks& hooks, std::uint32_t, std::uint32_t, Take take)
{
    hooks.countComparisonAndExchange();
    take();
}

/// Writes source[0, count) to a[position, position + count), lowest position
/// first: what writeElement does for each element in turn.
template <HookPolicy Hooks>
inline void copyElements(Hooks& hooks, std::uint32_t* __restrict a, std::uint32_t position,
                         const std::uint32_t* __restrict source, std::uint32_t count)
{
    for (std::uint32_t k = 0; k < count; ++k) {
        writeElement(hooks, a, position + k, source[k]);
    }
}

/// copyElements for a policy that draws nothing: copied and counted in blocks.
template <CountsInBlocks Hooks>
inline void copyElements(Hooks& hooks, std::uint32_t* __restrict a, std::uint32_t position,
                         const std::uint32_t* __restrict source, std::uint32_t count)
{
    hooks.countExchanges(count, [&](std::uint32_t done, std::uint32_t piece) {
        std::copy_n(source + done, piece, a + position + done);
    });
}

/// Loops of at most this many steps run in one piece under comparePieces:
/// one publication interval, so that a piece passes the countdown by at most
/// two intervals' counts.
inline constexpr std::uint32_t kWholeLoopSteps = BenchmarkHooks::kPublishInterval;

/// For a policy that draws nothing: a loop of `count` steps, one comparison
/// each (a step may also swap), counted in pieces: piece(done, length) makes
/// steps [done, done + length) and returns how many exchanges they made;
/// each piece is counted at once. Returns the exchanges of all pieces.
///
/// A loop of up to kWholeLoopSteps steps is one piece, and so is the rest of
/// a longer one once that short; before that a piece is
/// max(stepsBeforePublish(1), kWholeLoopSteps) steps long. So a piece that
/// ends short of the loop's end has used up the countdown with its
/// comparisons alone and publishes, and a loop is cut only where it is long.
/// A publication may come up to two intervals' counts late, and a cancel is
/// seen that much later, well under 0.1 ms. In return a pass is cut far less
/// often: each cut cost Shakersort at 2 * 10^4 elements about a microsecond,
/// some 6 ms of 60 when a pass was cut at each of its ~4000 publications,
/// and pieces sized for two counts a step (the most a step can make) cut a
/// Bubblesort of 20,000 passes into some 55,000 pieces.
template <CountsInBlocks Hooks, class Piece>
[[gnu::always_inline]] inline std::uint64_t comparePieces(Hooks& hooks, std::uint32_t count, Piece piece)
{
    std::uint64_t exchanges = 0;
    for (std::uint32_t done = 0; done != count;) {
        const std::uint32_t length = std::min(count - done, std::max(hooks.stepsBeforePublish(1), kWholeLoopSteps));
        const std::uint32_t made = piece(done, length);
        hooks.countSteps(length, made);
        exchanges += made;
        done += length;
    }
    return exchanges;
}

}  // namespace velmora::steps

/// Defines the three catalogue variants of the algorithm template `algorithm`
/// (namespace velmora): `algorithm`Animated, `algorithm`Benchmark and
/// `algorithm`Plain, each the template over one hook policy, so that they
/// cannot drift apart.
#define VELMORA_DEFINE_SORT_VARIANTS(algorithm)                                 \
    void algorithm##Animated(RunState& run, std::uint32_t* a, std::uint32_t n)  \
    {                                                                           \
        AnimatedHooks hooks(run);                                               \
        algorithm(hooks, a, n);                                                 \
    }                                                                           \
    void algorithm##Benchmark(RunState& run, std::uint32_t* a, std::uint32_t n) \
    {                                                                           \
        BenchmarkHooks hooks(run);                                              \
        algorithm(hooks, a, n);                                                 \
        hooks.finish();                                                         \
    }                                                                           \
    void algorithm##Plain(RunState& run, std::uint32_t* a, std::uint32_t n)     \
    {                                                                           \
        PlainHooks hooks(run);                                                  \
        algorithm(hooks, a, n);                                                 \
    }
