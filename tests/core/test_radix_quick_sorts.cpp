#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "algorithms/catalogue.h"
#include "algorithms/radix_quick_sorts.h"
#include "engine/memory/scratch.h"
#include "sort_test_support.h"

namespace velmora {
namespace {

using test_support::Counts;
using test_support::RecordedSort;
using test_support::RecordingHooks;
using Values = std::vector<std::uint32_t>;

const std::size_t kRadix = algorithmIndex("Radix Exchange-Sort").value();
const std::size_t kQuick = algorithmIndex("Quicksort").value();
const std::size_t kStraight = algorithmIndex("Straight Quicksort (brixel.lib)").value();

void radixFromBit6(RecordingHooks& hooks, std::uint32_t* a, std::uint32_t n)
{
    radixExchangeSort(hooks, a, n, kRadixAnimatedStartBit);
}
void radixFromBit31(RecordingHooks& hooks, std::uint32_t* a, std::uint32_t n)
{
    radixExchangeSort(hooks, a, n, kRadixFullStartBit);
}
constexpr RecordedSort kQuickRecorded = &quicksort<RecordingHooks>;
constexpr RecordedSort kStraightRecorded = &straightQuicksort<RecordingHooks>;

const Values kShuffled8{5, 1, 4, 2, 6, 0, 3, 7};
/// Needs seven ranges pending at one time where the scratch block holds six.
const Values kDeepStack8{0, 3, 5, 7, 1, 4, 2, 6};

TEST(RadixExchangeSort, CountsFromBothStartBits)
{
    struct Row {
        const char* label;
        Values input;
        Counts fromBit6;   // the animated variant
        Counts fromBit31;  // the benchmark variant
    };
    const std::vector<Row> rows{
        {"one", {0}, {0, 0}, {0, 0}},
        {"ascending 2", test_support::ascending(2), {14, 0}, {64, 0}},
        {"ascending 8", test_support::ascending(8), {56, 0}, {256, 0}},
        {"descending 8", test_support::descending(8), {56, 4}, {256, 4}},
        {"shuffled 8", kShuffled8, {56, 6}, {256, 6}},
        {"ascending 128", test_support::ascending(128), {896, 0}, {4096, 0}},
        {"descending 128", test_support::descending(128), {896, 64}, {4096, 64}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        Values animated = row.input;
        EXPECT_EQ(test_support::runVariant(algorithmEntry(kRadix).animatedVariant, animated).counts, row.fromBit6);
        Values benchmark = row.input;
        EXPECT_EQ(test_support::runVariant(algorithmEntry(kRadix).benchmarkVariant, benchmark).counts, row.fromBit31);
        EXPECT_EQ(animated, test_support::sortedCopy(row.input));
        EXPECT_EQ(benchmark, animated);
        EXPECT_EQ(test_support::record(&radixFromBit6, row.input).counts, row.fromBit6);
        EXPECT_EQ(test_support::record(&radixFromBit31, row.input).counts, row.fromBit31);
    }
}

TEST(RadixExchangeSort, BitsAboveSixOnlyAddOneComparisonPerElementAndBit)
{
    // Below 128 the bits 31..7 are clear: each is one partition of the whole
    // array without an exchange, after which both variants do the same work.
    std::mt19937 random(1222);
    for (std::uint32_t n = 2; n <= kAnimationCapacity; ++n) {
        Values input = test_support::ascending(n);
        std::shuffle(input.begin(), input.end(), random);
        Values animatedData = input;
        Values benchmarkData = input;
        const Counts animated = test_support::runVariant(algorithmEntry(kRadix).animatedVariant, animatedData).counts;
        const Counts benchmark =
            test_support::runVariant(algorithmEntry(kRadix).benchmarkVariant, benchmarkData).counts;
        ASSERT_EQ(benchmark, (Counts{animated.comparisons + 25 * n, animated.exchanges})) << "n = " << n;
        ASSERT_EQ(benchmarkData, animatedData) << "n = " << n;
    }
}

TEST(RadixExchangeSort, TestsOneElementAtATimeAndPacesBeforeEveryBitButTheLast)
{
    std::string expected;
    for (int bit = 6; bit >= 1; --bit) {
        expected += "S(0) S(1) P ";
    }
    expected += "S(0) S(1) W(0) W(1) E";
    test_support::expectSequence(kRadix, &radixFromBit6, {1, 0}, expected);
    EXPECT_EQ(test_support::passPauses(&radixFromBit6, kShuffled8), 7u);
}

TEST(RadixExchangeSort, TopBitSortsLastInTheBenchmarkVariant)
{
    Values values{0x80000000u, 1};
    test_support::runVariant(algorithmEntry(kRadix).benchmarkVariant, values);
    EXPECT_EQ(values, (Values{1, 0x80000000u}));
}

TEST(Quicksorts, CountTable)
{
    struct Row {
        const char* label;
        Values input;
        Counts quick;
        Counts straight;
    };
    const std::vector<Row> rows{
        {"one", {9}, {1, 3}, {2, 1}},
        {"ascending 2", test_support::ascending(2), {3, 3}, {5, 4}},
        {"ascending 8", test_support::ascending(8), {42, 21}, {25, 14}},
        {"descending 8", test_support::descending(8), {38, 21}, {28, 20}},
        {"shuffled 8", kShuffled8, {30, 20}, {29, 20}},
        {"deep stack 8", kDeepStack8, {24, 15}, {60, 28}},
        {"ascending 128", test_support::ascending(128), {8382, 381}, {841, 224}},
        {"descending 128", test_support::descending(128), {8318, 381}, {848, 290}},
        // Unsigned order: the top-bit value is the larger one.
        {"top bit", {0x80000000u, 1}, {2, 3}, {4, 4}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        test_support::expectCounts(kQuick, kQuickRecorded, row.input, row.quick);
        test_support::expectCounts(kStraight, kStraightRecorded, row.input, row.straight);
    }
}

// The benchmark variants count a long partition in stretches between
// publications. A pivot that is the largest or the smallest value makes one
// scan cross many stretch ends, where a stretch stops in the middle of the
// left or the right scan; the counts and the array must still come out as
// the animated variant counts them step by step.
TEST(Quicksorts, BenchmarkCountsMatchTheAnimatedOnesWhereScansCrossPublications)
{
    const std::uint32_t n = 200'000;
    std::mt19937 random(3);
    Values shuffled(n);
    for (std::uint32_t& v : shuffled) {
        v = static_cast<std::uint32_t>(random());
    }
    for (const std::uint32_t extreme : {0xFFFFFFFFu, 0u}) {
        Values input = shuffled;
        // Quicksort's pivot stands last, Straight Quicksort's in the middle.
        input[n - 1] = extreme;
        input[(n - 1) / 2] = extreme;
        for (const std::size_t index : {kQuick, kStraight}) {
            SCOPED_TRACE(std::string(algorithmEntry(index).name) + (extreme == 0 ? " smallest" : " largest"));
            Values counted = input;
            Values animated = input;
            const Counts benchmark = test_support::runVariant(algorithmEntry(index).benchmarkVariant, counted).counts;
            EXPECT_EQ(benchmark, test_support::runVariant(algorithmEntry(index).animatedVariant, animated).counts);
            EXPECT_EQ(counted, test_support::sortedCopy(input));
            EXPECT_EQ(counted, animated);
        }
    }
}

TEST(Quicksorts, HookSequences)
{
    // The crossing exchange is undone at j, then the pivot and the value that
    // stood at i change places; one pass pause per partition.
    test_support::expectSequence(kQuick, kQuickRecorded, {1, 3, 2},
                                 "S(0,2) S(1,2) S(1,2) S(0,2) W(1) W(0) E W(0) E W(1) W(2) E P");
    // A pass pause starts every partition step; the push and pop of the range
    // (1, 1) are counted but not drawn; an element exchanged with itself is.
    test_support::expectSequence(kStraight, kStraightRecorded, {1, 0},
                                 "P S(0,0) S(1,0) W(0) W(1) E P S(1,1) S(1,1) W(1) W(1) E");
    EXPECT_EQ(test_support::passPauses(kStraightRecorded, kShuffled8), 8u);
    EXPECT_EQ(test_support::passPauses(kStraightRecorded, kDeepStack8), 14u);
}

/// How many hook calls of `sort` on `input` begin with `prefix`: "S(" for
/// comparisons shown, "E" for exchange pauses, "P" for pass pauses.
std::size_t calls(RecordedSort sort, const Values& input, const std::string& prefix)
{
    std::istringstream sequence(test_support::record(sort, input).sequence);
    std::size_t count = 0;
    for (std::string call; sequence >> call;) {
        count += call.rfind(prefix, 0) == 0 ? 1 : 0;
    }
    return count;
}

TEST(Quicksorts, PausesOnEightAscendingElements)
{
    const Values input = test_support::ascending(8);
    EXPECT_EQ(calls(kQuickRecorded, input, "S("), 42u);
    EXPECT_EQ(calls(kQuickRecorded, input, "E"), 21u);
    EXPECT_EQ(calls(kQuickRecorded, input, "P"), 7u);
    // 14 exchanges are counted, but 8 of them are pushes and pops, which do not pause.
    EXPECT_EQ(calls(kStraightRecorded, input, "S("), 25u);
    EXPECT_EQ(calls(kStraightRecorded, input, "E"), 6u);
    EXPECT_EQ(calls(kStraightRecorded, input, "P"), 6u);
}

/// Hands out blocks with guard bytes behind them and can be told to fail
/// every request after the first few.
struct GuardedAllocator {
    static constexpr std::size_t kGuardBytes = 64;
    static constexpr unsigned char kGuard = 0xa5;
    static inline std::vector<std::uint64_t> requests;
    static inline unsigned char* firstBlock = nullptr;
    static inline std::size_t successes = 1000;

    static void* allocate(std::uint64_t bytes)
    {
        requests.push_back(bytes);
        if (requests.size() > successes) {
            return nullptr;
        }
        auto* block = static_cast<unsigned char*>(std::malloc(bytes + kGuardBytes));
        std::memset(block + bytes, kGuard, kGuardBytes);
        if (requests.size() == 1) {
            firstBlock = block;
        }
        return block;
    }
    /// The guard behind the scratch block is intact (the block is still held).
    static bool firstGuardIntact()
    {
        const unsigned char* guard = firstBlock + requests.front();
        return std::all_of(guard, guard + kGuardBytes, [](unsigned char b) { return b == kGuard; });
    }
    static void reset(std::size_t allowed)
    {
        requests.clear();
        firstBlock = nullptr;
        successes = allowed;
    }
};

/// Checks the guard at every counted exchange, pushes included.
class GuardCheckingHooks : public RecordingHooks {
public:
    using RecordingHooks::RecordingHooks;
    void countExchange()
    {
        RecordingHooks::countExchange();
        guardIntact = guardIntact && GuardedAllocator::firstGuardIntact();
    }
    bool guardIntact = true;
};

TEST(StraightQuicksortStack, GrowsBeyondTheScratchBlockWithoutWritingPastIt)
{
    const ScopedAllocator guarded(&GuardedAllocator::allocate);
    GuardedAllocator::reset(1000);
    RunState run;
    GuardCheckingHooks hooks(run);
    Values values = kDeepStack8;
    straightQuicksort(hooks, values.data(), 8);
    EXPECT_TRUE(hooks.guardIntact);
    // Room for six ranges in 48 bytes; the seventh moved the stack to a block of twelve.
    EXPECT_EQ(GuardedAllocator::requests, (std::vector<std::uint64_t>{48, 96}));
    EXPECT_EQ(run.memoryBytes, 48u);
    EXPECT_EQ(run.error, RunError::None);
    EXPECT_EQ(run.scratch, nullptr);
    EXPECT_EQ((Counts{hooks.comparisons, hooks.exchanges}), (Counts{60, 28}));
    EXPECT_EQ(values, test_support::sortedCopy(kDeepStack8));
}

TEST(StraightQuicksortStack, GrowthThatCannotBeHadEndsTheRunOutOfMemory)
{
    const ScopedAllocator guarded(&GuardedAllocator::allocate);
    for (SortVariant variant :
         {algorithmEntry(kStraight).benchmarkVariant, algorithmEntry(kStraight).animatedVariant}) {
        GuardedAllocator::reset(1);
        Values values = kDeepStack8;
        const test_support::Outcome out = test_support::runVariant(variant, values);
        EXPECT_EQ(out.error, RunError::OutOfMemory);
        EXPECT_EQ(out.memoryBytes, 48u);
        EXPECT_EQ(out.scratch, nullptr);
        EXPECT_EQ(GuardedAllocator::requests.size(), 2u);
        // Partly sorted, nothing lost, and counted up to the push that failed.
        EXPECT_EQ(test_support::sortedCopy(values), test_support::sortedCopy(kDeepStack8));
        EXPECT_GT(out.counts.comparisons, 0u);
        EXPECT_LT(out.counts.exchanges, 28u);
    }
}

/// Runs `body` on a thread with the worker's 1 MiB stack.
template <class Body>
void onSmallStack(Body& body)
{
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 1 << 20);
    pthread_t thread;
    auto entry = [](void* arg) -> void* {
        (*static_cast<Body*>(arg))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, entry, &body), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

TEST(QuicksortStack, AscendingMillionExhaustsTheStackAndTheThreadRunsOnAfterwards)
{
    const std::uint32_t n = 1'000'000;
    Values ascendingData = test_support::ascending(n);
    std::mt19937 random(99);
    Values randomData(n);
    for (auto& v : randomData) {
        v = static_cast<std::uint32_t>(random());
    }
    const Values randomSorted = test_support::sortedCopy(randomData);

    bool exhausted = false;
    std::uint64_t comparisonsBeforeExhaustion = 0;
    bool radixExhausted = false;
    RunError radixError = RunError::None;
    bool quickAgainExhausted = false;
    auto body = [&] {
        {
            RunState run;
            try {
                quicksortBenchmark(run, ascendingData.data(), n);
            } catch (const StackExhausted&) {
                exhausted = true;
            }
            comparisonsBeforeExhaustion = readCounter(run.comparisons);
        }
        {
            RunState run;
            try {
                radixExchangeSortBenchmark(run, randomData.data(), n);
            } catch (const StackExhausted&) {
                radixExhausted = true;
            }
            radixError = run.error;
        }
        // The guard works again for a second overflow on the same thread.
        RunState run;
        Values again = test_support::ascending(100'000);
        try {
            quicksortBenchmark(run, again.data(), 100'000);
        } catch (const StackExhausted&) {
            quickAgainExhausted = true;
        }
    };
    onSmallStack(body);
    EXPECT_TRUE(exhausted);
    // Sorted data stay sorted through every partition; the counts were kept.
    EXPECT_EQ(ascendingData, test_support::ascending(n));
    EXPECT_GT(comparisonsBeforeExhaustion, std::uint64_t{n});
    EXPECT_FALSE(radixExhausted);
    EXPECT_EQ(radixError, RunError::None);
    EXPECT_EQ(randomData, randomSorted);
    EXPECT_TRUE(quickAgainExhausted);
}

}  // namespace
}  // namespace velmora
