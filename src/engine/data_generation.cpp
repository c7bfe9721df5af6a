#include "engine/data_generation.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <exception>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/run_control.h"

namespace velmora {

namespace {

/// Elements filled between two tests of the cancel flag: well under a
/// millisecond of work per thread, so a cancel during a fill of 2^30
/// elements is seen at once.
constexpr std::uint32_t kFillChunk = 1u << 18;
/// Smallest chunk a parallel fill hands out (32 KiB): claiming one costs an
/// atomic increment, filling it some microseconds.
constexpr std::uint32_t kMinFillChunk = 1u << 13;
/// Chunks per thread a parallel fill aims at, so that the threads finish
/// together even when one of them is held up.
constexpr std::uint32_t kChunksPerThread = 8;

/// Fills of at least this many elements (32 MiB, the size of a large last
/// level cache) write with streaming stores: the array would not stay in the
/// cache anyway, and a store that bypasses it saves reading each line before
/// it is overwritten, which is half of the memory traffic of a plain store.
constexpr std::uint32_t kStreamingFill = 1u << 23;

/// Positions written together: eight independent generator chains, because
/// a single chain is bound by the latency of its multiply and fold, eight by
/// the throughput of the core; and 32 bytes, two streaming stores.
constexpr std::uint32_t kLanes = 8;
using Group = std::array<std::uint32_t, kLanes>;
/// Carries each chain from its position to the same place of the group below.
constexpr std::uint32_t kLaneJump = jumpMultiplier(kLanes);

template <bool Stream>
void storeGroup(std::uint32_t* out, const Group& values)
{
#if defined(__SSE2__)
    if constexpr (Stream) {
        const auto* in = reinterpret_cast<const __m128i*>(values.data());
        _mm_stream_si128(reinterpret_cast<__m128i*>(out), _mm_loadu_si128(in));
        _mm_stream_si128(reinterpret_cast<__m128i*>(out + 4), _mm_loadu_si128(in + 1));
        return;
    }
#endif
    std::copy(values.begin(), values.end(), out);
}

/// Writes positions [begin, end) of `fill.data`: the ragged ends one by one
/// through fill.single(b, e), the middle in 32-byte aligned groups from the
/// top down, as fill.groupsBelow(top) produces them.
template <bool Stream, class Fill>
void fillPositions(const Fill& fill, std::uint32_t begin, std::uint32_t end)
{
    const auto misalignment = [&fill](std::uint32_t p) {
        return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(fill.data + p) % sizeof(Group) /
                                          sizeof(std::uint32_t));
    };
    const std::uint32_t top = end - misalignment(end);
    if (end - begin < 2 * kLanes || top < begin) {
        fill.single(begin, end);
        return;
    }
    const std::uint32_t bottom = top - (top - begin) / kLanes * kLanes;
    fill.single(top, end);
    auto groups = fill.groupsBelow(top);
    Group values;
    for (std::uint32_t q = top; q > bottom; q -= kLanes) {
        groups.next(values);
        storeGroup<Stream>(fill.data + (q - kLanes), values);
    }
    fill.single(begin, bottom);
#if defined(__SSE2__)
    if constexpr (Stream) {
        _mm_sfence();  // streaming stores are weakly ordered: done before the join
    }
#endif
}

/// data[p] = p.
struct AscendingFill {
    std::uint32_t* data;

    void single(std::uint32_t begin, std::uint32_t end) const
    {
        for (std::uint32_t p = begin; p < end; ++p) {
            data[p] = p;
        }
    }
    struct Groups {
        std::uint32_t q;
        void next(Group& values)
        {
            q -= kLanes;
            for (std::uint32_t k = 0; k < kLanes; ++k) {
                values[k] = q + k;
            }
        }
    };
    Groups groupsBelow(std::uint32_t top) const { return {top}; }
};

/// data[p] = n - 1 - p.
struct DescendingFill {
    std::uint32_t* data;
    std::uint32_t n;

    void single(std::uint32_t begin, std::uint32_t end) const
    {
        for (std::uint32_t p = begin; p < end; ++p) {
            data[p] = n - 1 - p;
        }
    }
    struct Groups {
        std::uint32_t n;
        std::uint32_t q;
        void next(Group& values)
        {
            q -= kLanes;
            for (std::uint32_t k = 0; k < kLanes; ++k) {
                values[k] = n - 1 - q - k;
            }
        }
    };
    Groups groupsBelow(std::uint32_t top) const { return {n, top}; }
};

/// Random data exactly as the serial fill, which starts at position n - 1,
/// gives them: position p holds the state n - p steps after the seed, which
/// any part of the array can jump to. A range of at least 2^31 - 1 values
/// leaves every state as it is, so `Reduce` skips the remainder there.
template <bool Reduce>
struct RandomFill {
    std::uint32_t* data;
    std::uint32_t n;
    std::uint32_t seed;
    std::uint32_t low;
    std::uint32_t size;

    std::uint32_t value(std::uint32_t state) const { return low + (Reduce ? state % size : state); }

    void single(std::uint32_t begin, std::uint32_t end) const
    {
        std::uint32_t state = jumpAhead(seed, n - end);
        for (std::uint32_t p = end; p > begin; --p) {
            state = nextState(state);
            data[p - 1] = value(state);
        }
    }
    struct Groups {
        const RandomFill& fill;
        Group lane;  // the states of the group last produced
        void next(Group& values)
        {
            for (std::uint32_t k = 0; k < kLanes; ++k) {
                values[k] = fill.value(lane[k]);
                lane[k] = mulMod(lane[k], kLaneJump);
            }
        }
    };
    Groups groupsBelow(std::uint32_t top) const
    {
        Groups groups{*this, {}};
        std::uint32_t state = jumpAhead(seed, n - top);
        for (std::uint32_t k = kLanes; k > 0; --k) {
            state = nextState(state);
            groups.lane[k - 1] = state;
        }
        return groups;
    }
};

/// Leaves the generator where the serial fill of n values leaves it.
void advanceGenerator(RandomGenerator& random, std::uint32_t n)
{
    random.state = jumpAhead(random.state, n);
    random.draws += n;
}

void fillDistinct(RandomGenerator& random, std::uint32_t* data, std::uint32_t n, std::uint32_t low,
                  std::uint32_t size)
{
    // Seeds that are multiples of 2^31 - 1 lead to the state 0, which the
    // generator never leaves: every draw would repeat the first value. Such a
    // fill starts from the generator's initial value instead, so it ends.
    if (nextState(random.state) == 0) {
        random.state = kRandomInitialState;
    }
    std::array<bool, kAnimationCapacity> used{};
    for (std::uint32_t p = n; p > 0; --p) {
        std::uint32_t v;
        do {
            v = low + random.next(size);
        } while (v < used.size() && used[v]);
        if (v < used.size()) {
            used[v] = true;
        }
        data[p - 1] = v;
    }
}

/// Fills positions [0, n) in contiguous chunks, each claimed in turn by
/// whichever of the `threads` threads (the calling one among them) is free,
/// so that a thread the system holds up delays the fill by one chunk at
/// most. Each thread tests the cancel flag before every chunk and stops
/// there; every helper is joined before this returns. A helper that cannot
/// be started leaves its share to the others. Returns false when the fill
/// was cancelled.
template <class Fill>
bool fillInChunks(const RunState& run, const Fill& fill, std::uint32_t n, unsigned threads)
{
    threads = std::clamp(threads, 1u, kMaxFillThreads);
    const bool stream = n >= kStreamingFill;
    // Several chunks per thread even for the smaller parallel fills.
    const std::uint32_t chunk = std::clamp(n / (threads * kChunksPerThread), kMinFillChunk, kFillChunk);
    const std::uint32_t chunks = n / chunk + (n % chunk != 0 ? 1 : 0);
    std::atomic<std::uint32_t> nextChunk{0};
    const auto fillShare = [&] {
        while (!run.cancel.requested()) {
            const std::uint32_t c = nextChunk.fetch_add(1, std::memory_order_relaxed);
            if (c >= chunks) {
                return;
            }
            const std::uint32_t begin = c * chunk;
            const std::uint32_t end = n - begin <= chunk ? n : begin + chunk;
            if (stream) {
                fillPositions<true>(fill, begin, end);
            } else {
                fillPositions<false>(fill, begin, end);
            }
        }
    };

    {
        std::array<std::jthread, kMaxFillThreads> helpers;
        for (unsigned t = 1; t < threads; ++t) {
            try {
                helpers[t] = std::jthread(fillShare);
            } catch (const std::exception&) {
                break;  // no further thread to be had: the others fill its share
            }
        }
        fillShare();
    }  // joins every helper
    return !run.cancel.requested();
}

/// The random fill of benchmark data in chunks; leaves the generator where
/// the serial fill leaves it.
template <bool Reduce>
bool fillRandomInChunks(const RunState& run, RandomGenerator& random, unsigned threads)
{
    const std::uint32_t n = run.elementCount;
    const RandomFill<Reduce> fill{run.data, n, run.seed, run.rangeLow, run.rangeHigh - run.rangeLow + 1};
    if (!fillInChunks(run, fill, n, threads)) {
        return false;
    }
    advanceGenerator(random, n);
    return true;
}

}  // namespace

RandomGenerator& randomGenerator()
{
    static RandomGenerator generator;
    return generator;
}

void fillAscending(std::uint32_t* data, std::uint32_t n)
{
    AscendingFill{data}.single(0, n);
}

void fillDescending(std::uint32_t* data, std::uint32_t n)
{
    DescendingFill{data, n}.single(0, n);
}

void fillRandom(RandomGenerator& random, std::uint32_t seed, std::uint32_t* data, std::uint32_t n,
                std::uint32_t low, std::uint32_t high, bool distinct)
{
    random.seed(seed);
    if (n == 0 || low > high) {
        return;
    }
    const std::uint32_t size = high - low + 1;
    if (distinct) {
        fillDistinct(random, data, n, low, size);
    } else if (size >= kRandomModulus) {
        fillPositions<false>(RandomFill<false>{data, n, seed, low, size}, 0, n);
        advanceGenerator(random, n);
    } else {
        fillPositions<false>(RandomFill<true>{data, n, seed, low, size}, 0, n);
        advanceGenerator(random, n);
    }
}

unsigned fillThreadCount(std::uint32_t n)
{
    if (n < kParallelFillThreshold) {
        return 1;
    }
    const unsigned cores = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxFillThreads);
    return std::min(cores, std::max(2u, n / kElementsPerFillThread));
}

void generateData(RunState& run)
{
    generateData(run, fillThreadCount(run.elementCount));
}

void generateData(RunState& run, unsigned threads)
{
    const std::uint32_t n = run.elementCount;
    std::uint32_t* const data = run.data;
    if (run.presorting != Presorting::Ascending && run.presorting != Presorting::Descending) {
        run.presorting = Presorting::Unsorted;
    }
    if (run.dataIsAnimationData()) {
        // At most 128 elements, on the UI thread: no chunks needed.
        switch (run.presorting) {
            case Presorting::Ascending:
                fillAscending(data, n);
                break;
            case Presorting::Descending:
                fillDescending(data, n);
                break;
            case Presorting::Unsorted:
                fillRandom(randomGenerator(), run.seed, data, n, run.rangeLow, run.rangeHigh, true);
                break;
        }
        return;
    }

    bool complete = true;
    switch (run.presorting) {
        case Presorting::Ascending:
            complete = fillInChunks(run, AscendingFill{data}, n, threads);
            break;
        case Presorting::Descending:
            complete = fillInChunks(run, DescendingFill{data, n}, n, threads);
            break;
        case Presorting::Unsorted: {
            RandomGenerator& random = randomGenerator();
            random.seed(run.seed);
            if (n == 0 || run.rangeLow > run.rangeHigh) {
                break;
            }
            complete = run.rangeHigh - run.rangeLow + 1 >= kRandomModulus
                           ? fillRandomInChunks<false>(run, random, threads)
                           : fillRandomInChunks<true>(run, random, threads);
            break;
        }
    }
    if (!complete) {
        throw RunAborted{};
    }
}

}  // namespace velmora
