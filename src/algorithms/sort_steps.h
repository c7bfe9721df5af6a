#pragma once
// The element operations the algorithms are written in, over any hook policy
// of engine/hooks.h. Each keeps the fixed order of counting, writing, drawing
// and pacing, so an algorithm only says which positions it touches.

#include <cstdint>
#include <utility>

#include "engine/hooks.h"

namespace velmora::steps {

/// Announces a comparison of positions `first` and `second` (shown in that
/// order); the caller makes the test right after.
template <class Hooks>
inline void compare(Hooks& hooks, std::uint32_t first, std::uint32_t second)
{
    hooks.countComparison();
    hooks.showComparison(first, second);
}

/// Swaps a[first] and a[second]: one exchange, both positions redrawn,
/// `first` first, then one exchange pause.
template <class Hooks>
inline void swapElements(Hooks& hooks, std::uint32_t* a, std::uint32_t first, std::uint32_t second)
{
    std::swap(a[first], a[second]);
    hooks.countExchange();
    hooks.showWrite(first);
    hooks.showWrite(second);
    hooks.paceExchange();
}

/// Writes one element: one exchange, the position redrawn, one exchange pause.
template <class Hooks>
inline void writeElement(Hooks& hooks, std::uint32_t* a, std::uint32_t position, std::uint32_t value)
{
    a[position] = value;
    hooks.countExchange();
    hooks.showWrite(position);
    hooks.paceExchange();
}

}  // namespace velmora::steps

/// Defines the three catalogue variants of the algorithm template `algorithm`
/// (namespace velmora): `algorithm`Animated, `algorithm`Benchmark and
/// `algorithm`Plain, each the template over one hook policy, so that they
/// cannot drift apart.
#define VELMORA_DEFINE_SORT_VARIANTS(algorithm)                                        \
    void algorithm##Animated(RunState& run, std::uint32_t* a, std::uint32_t n)         \
    {                                                                                  \
        AnimatedHooks hooks(run);                                                      \
        algorithm(hooks, a, n);                                                        \
    }                                                                                  \
    void algorithm##Benchmark(RunState& run, std::uint32_t* a, std::uint32_t n)        \
    {                                                                                  \
        BenchmarkHooks hooks(run);                                                     \
        algorithm(hooks, a, n);                                                        \
        hooks.finish();                                                                \
    }                                                                                  \
    void algorithm##Plain(RunState& run, std::uint32_t* a, std::uint32_t n)            \
    {                                                                                  \
        PlainHooks hooks(run);                                                         \
        algorithm(hooks, a, n);                                                        \
    }
