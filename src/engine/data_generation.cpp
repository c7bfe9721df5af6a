#include "engine/data_generation.h"

#include <algorithm>
#include <array>

#include "engine/run_control.h"

namespace velmora {

namespace {

/// Elements filled between two tests of the cancel flag: about a millisecond
/// of work, so a cancel during a fill of 2^30 elements is seen at once.
constexpr std::uint32_t kFillChunk = 1u << 18;

void throwIfCancelled(const RunState& run)
{
    if (run.cancel.requested()) {
        throw RunAborted{};
    }
}

/// Ascending values of positions [begin, end).
void fillAscendingRange(std::uint32_t* data, std::uint32_t begin, std::uint32_t end)
{
    for (std::uint32_t p = end; p > begin; --p) {
        data[p - 1] = p - 1;
    }
}

/// Descending values of positions [begin, end) of an array of n.
void fillDescendingRange(std::uint32_t* data, std::uint32_t n, std::uint32_t begin, std::uint32_t end)
{
    for (std::uint32_t p = end; p > begin; --p) {
        data[p - 1] = n - p;
    }
}

/// Random values for positions [0, end) in the order the generator gives them:
/// the highest position first. Benchmark data cover a range of 2^32 - 1
/// values, larger than any state, where the remainder is the state itself.
void fillRandomRange(RandomGenerator& random, std::uint32_t* data, std::uint32_t begin, std::uint32_t end,
                     std::uint32_t low, std::uint32_t size)
{
    if (size >= kRandomModulus) {
        std::uint32_t state = random.state;
        for (std::uint32_t p = end; p > begin; --p) {
            state = nextState(state);
            data[p - 1] = low + state;
        }
        random.state = state;
        random.draws += end - begin;
        return;
    }
    for (std::uint32_t p = end; p > begin; --p) {
        data[p - 1] = low + random.next(size);
    }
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

}  // namespace

RandomGenerator& randomGenerator()
{
    static RandomGenerator generator;
    return generator;
}

void fillAscending(std::uint32_t* data, std::uint32_t n)
{
    fillAscendingRange(data, 0, n);
}

void fillDescending(std::uint32_t* data, std::uint32_t n)
{
    fillDescendingRange(data, n, 0, n);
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
    } else {
        fillRandomRange(random, data, 0, n, low, size);
    }
}

void generateData(RunState& run)
{
    const std::uint32_t n = run.elementCount;
    std::uint32_t* const data = run.data;
    if (run.presorting != Presorting::Ascending && run.presorting != Presorting::Descending) {
        run.presorting = Presorting::Unsorted;
    }
    if (run.dataIsAnimationData()) {
        // At most 128 elements, on the UI thread: no chunks needed.
        switch (run.presorting) {
        case Presorting::Ascending: fillAscending(data, n); break;
        case Presorting::Descending: fillDescending(data, n); break;
        case Presorting::Unsorted:
            fillRandom(randomGenerator(), run.seed, data, n, run.rangeLow, run.rangeHigh, true);
            break;
        }
        return;
    }

    RandomGenerator& random = randomGenerator();
    std::uint32_t size = 0;
    if (run.presorting == Presorting::Unsorted) {
        random.seed(run.seed);
        if (n == 0 || run.rangeLow > run.rangeHigh) {
            return;
        }
        size = run.rangeHigh - run.rangeLow + 1;
    }
    // The highest chunk first, as the generator's order demands.
    for (std::uint32_t end = n; end > 0;) {
        throwIfCancelled(run);
        const std::uint32_t begin = end - std::min(end, kFillChunk);
        switch (run.presorting) {
        case Presorting::Ascending: fillAscendingRange(data, begin, end); break;
        case Presorting::Descending: fillDescendingRange(data, n, begin, end); break;
        case Presorting::Unsorted: fillRandomRange(random, data, begin, end, run.rangeLow, size); break;
        }
        end = begin;
    }
}

}  // namespace velmora
