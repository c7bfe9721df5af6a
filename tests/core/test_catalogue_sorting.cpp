// Every algorithm of the catalogue, tested as soon as its variants are in:
// each sorts every pattern at every size, and its benchmark and animated
// variants count the same.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "algorithms/catalogue.h"
#include "algorithms/radix_quick_sorts.h"
#include "engine/run/hooks.h"
#include "sort_test_support.h"

namespace velmora {
namespace {

using test_support::runVariant;
using test_support::sortedCopy;

/// Whether catalogue entry `index` grows faster than n log n: tested on
/// fewer elements.
bool slowerThanNLogN(std::size_t index)
{
    const study::CountGrowth growth = algorithmEntry(index).growth;
    return growth == study::CountGrowth::Quadratic || growth == study::CountGrowth::ThreeHalves;
}
/// Radix Exchange-Sort: the animated variant starts at bit 6, so it sorts
/// only values below 128, and the benchmark variant at bit 31. On values below
/// 128 the benchmark variant's passes over bits 31 to 7 split nothing: they add
/// one test per element and bit, and no exchange (a single element is never
/// tested at all).
const std::size_t kRadixExchangeSort = algorithmIndex("Radix Exchange-Sort").value();
constexpr std::uint32_t kRadixAnimatedValueLimit = 2u << kRadixAnimatedStartBit;
constexpr std::uint64_t kRadixBitsAboveAnimation = kRadixFullStartBit - kRadixAnimatedStartBit;

enum class Pattern { Random, Ascending, Descending, AllEqual, FewDistinct, TopBitSet };

const char* patternName(Pattern pattern)
{
    switch (pattern) {
    case Pattern::Random: return "random";
    case Pattern::Ascending: return "ascending";
    case Pattern::Descending: return "descending";
    case Pattern::AllEqual: return "all equal";
    case Pattern::FewDistinct: return "few distinct";
    case Pattern::TopBitSet: return "top bit set";
    }
    return "?";
}

std::vector<std::uint32_t> makeData(Pattern pattern, std::uint32_t n, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<std::uint32_t> values(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t r = static_cast<std::uint32_t>(random());
        switch (pattern) {
        case Pattern::Random: values[i] = r; break;
        case Pattern::Ascending: values[i] = i; break;
        case Pattern::Descending: values[i] = n - 1 - i; break;
        case Pattern::AllEqual: values[i] = 0x9e3779b9u; break;
        case Pattern::FewDistinct: values[i] = r % 4; break;
        // Mostly top-bit values, mixed with the largest values below 2^31, so
        // that a signed comparison anywhere puts them in the wrong order.
        case Pattern::TopBitSet: values[i] = r % 4 != 0 ? 0x80000000u | (r >> 2) : 0x7fffffffu - (r >> 24); break;
        }
    }
    return values;
}

/// A random permutation of 0 .. n - 1.
std::vector<std::uint32_t> permutation(std::uint32_t n, std::mt19937& random)
{
    std::vector<std::uint32_t> values = test_support::ascending(n);
    std::shuffle(values.begin(), values.end(), random);
    return values;
}

class CatalogueSorting : public ::testing::TestWithParam<std::size_t> {
protected:
    const AlgorithmEntry& entry() const { return algorithmEntry(GetParam()); }
    bool quadratic() const { return slowerThanNLogN(GetParam()); }
    /// Whether the animated variant is meant to sort `values`.
    bool animatedSorts(const std::vector<std::uint32_t>& values) const
    {
        return GetParam() != kRadixExchangeSort ||
               std::all_of(values.begin(), values.end(), [](std::uint32_t v) { return v < kRadixAnimatedValueLimit; });
    }

    /// Sorts a copy of `input` with `variant` and checks the result against std::sort.
    void expectSorts(SortVariant variant, const char* variantName, const std::vector<std::uint32_t>& input) const
    {
        std::vector<std::uint32_t> values = input;
        const test_support::Outcome outcome = runVariant(variant, values);
        EXPECT_EQ(outcome.error, RunError::None) << variantName;
        EXPECT_EQ(outcome.scratch, nullptr) << variantName;
        EXPECT_TRUE(values == sortedCopy(input)) << variantName << " variant leaves the data unsorted";
    }
};

TEST_P(CatalogueSorting, EveryVariantSortsEveryPatternAtEverySize)
{
    std::vector<std::uint32_t> sizes{1, 2, 3, 1337};
    for (std::uint32_t n = 10; n <= 16; ++n) {
        sizes.push_back(n);
    }
    for (std::uint32_t n = 100; n <= 103; ++n) {
        sizes.push_back(n);
    }
    for (Pattern pattern : {Pattern::Random, Pattern::Ascending, Pattern::Descending, Pattern::AllEqual,
                            Pattern::FewDistinct, Pattern::TopBitSet}) {
        for (std::uint32_t n : sizes) {
            SCOPED_TRACE(std::string(patternName(pattern)) + ", n = " + std::to_string(n));
            const std::vector<std::uint32_t> input = makeData(pattern, n, n);
            expectSorts(entry().benchmarkVariant, "benchmark", input);
            if (animatedSorts(input)) {
                expectSorts(entry().animatedVariant, "animated", input);
            }
            expectSorts(entry().plainVariant, "plain", input);
        }
    }
}

TEST_P(CatalogueSorting, LargeInputsSort)
{
    // Random data only: an ascending million is a worst case for some of the
    // quicksorts, which the stack and cost tests cover.
    const std::uint32_t n = quadratic() ? 10'000 : 1'000'000;
    for (Pattern pattern : {Pattern::Random, Pattern::TopBitSet}) {
        SCOPED_TRACE(patternName(pattern));
        const std::vector<std::uint32_t> input = makeData(pattern, n, 2024);
        expectSorts(entry().benchmarkVariant, "benchmark", input);
        expectSorts(entry().plainVariant, "plain", input);
    }
    if (quadratic()) {
        // The most exchanges and, for the early-ending ones, the most passes.
        SCOPED_TRACE("descending");
        expectSorts(entry().benchmarkVariant, "benchmark", makeData(Pattern::Descending, n, 0));
    }
}

TEST_P(CatalogueSorting, BenchmarkAndAnimatedVariantsCountTheSame)
{
    std::mt19937 random(7);
    for (std::uint32_t n = 1; n <= kAnimationCapacity; ++n) {
        std::vector<std::vector<std::uint32_t>> inputs;
        for (int k = 0; k < 4; ++k) {
            inputs.push_back(permutation(n, random));
        }
        if (GetParam() != kRadixExchangeSort) {
            // Full-range values with repeats; the radix variants agree only below 128.
            inputs.push_back(makeData(Pattern::Random, n, n));
            inputs.push_back(makeData(Pattern::FewDistinct, n, n));
        }
        for (const std::vector<std::uint32_t>& input : inputs) {
            std::vector<std::uint32_t> benchmarkData = input;
            std::vector<std::uint32_t> animatedData = input;
            const test_support::Outcome benchmark = runVariant(entry().benchmarkVariant, benchmarkData);
            const test_support::Outcome animated = runVariant(entry().animatedVariant, animatedData);
            test_support::Counts expected = animated.counts;
            if (GetParam() == kRadixExchangeSort && n >= 2) {
                expected.comparisons += kRadixBitsAboveAnimation * n;
            }
            ASSERT_EQ(benchmark.counts, expected) << "n = " << n;
            ASSERT_EQ(benchmark.memoryBytes, animated.memoryBytes) << "n = " << n;
            ASSERT_EQ(benchmarkData, animatedData) << "n = " << n;
        }
    }
}

// Over many publications, where the loops that count in pieces split their
// scans and passes: still the animated variant's counts and array.
TEST_P(CatalogueSorting, BenchmarkVariantCountsLikeTheAnimatedOneAcrossPublications)
{
    const std::uint32_t n = quadratic() ? 3000 : 300000;
    std::vector<std::uint32_t> input = makeData(Pattern::Random, n, 99);
    if (GetParam() == kRadixExchangeSort) {
        for (std::uint32_t& v : input) {
            v %= kRadixAnimatedValueLimit;
        }
    }
    std::vector<std::uint32_t> benchmarkData = input;
    std::vector<std::uint32_t> animatedData = input;
    const test_support::Outcome benchmark = runVariant(entry().benchmarkVariant, benchmarkData);
    test_support::Counts expected = runVariant(entry().animatedVariant, animatedData).counts;
    if (GetParam() == kRadixExchangeSort) {
        expected.comparisons += kRadixBitsAboveAnimation * n;
    }
    EXPECT_EQ(benchmark.counts, expected);
    EXPECT_EQ(benchmarkData, animatedData);
}

// A cancel asked for before the start is seen at the first publication (or
// at the scratch request, before any step, where there is one). The loops
// that count in pieces publish at the end of the piece in which the
// countdown ran out, so the piece's steps may carry the counts past it, by
// at most two intervals' counts.
TEST_P(CatalogueSorting, ACancelBeforeTheStartIsSeenAtTheFirstPublication)
{
    constexpr std::uint64_t interval = BenchmarkHooks::kPublishInterval;
    const std::uint32_t n = quadratic() ? 20'000 : 1'000'000;
    for (Pattern pattern : {Pattern::Random, Pattern::Descending, Pattern::FewDistinct}) {
        SCOPED_TRACE(patternName(pattern));
        std::vector<std::uint32_t> values = makeData(pattern, n, 5);
        RunState run;
        run.cancel.request();
        EXPECT_THROW(entry().benchmarkVariant(run, values.data(), n), RunAborted);
        const std::uint64_t counts = readCounter(run.comparisons) + readCounter(run.exchanges);
        if (counts == 0) {
            // Seen at the scratch request, before the first step.
            EXPECT_EQ(values, makeData(pattern, n, 5));
        } else {
            EXPECT_GE(counts, interval);
            EXPECT_LE(counts, 3 * interval);
        }
    }
}

TEST_P(CatalogueSorting, OnlyTheAnimatedVariantDraws)
{
    test_support::WriteRecorder animatedDisplay;
    std::vector<std::uint32_t> values = test_support::descending(16);
    runVariant(entry().animatedVariant, values, &animatedDisplay);
    EXPECT_FALSE(animatedDisplay.positions.empty());

    test_support::WriteRecorder benchmarkDisplay;
    values = test_support::descending(16);
    runVariant(entry().benchmarkVariant, values, &benchmarkDisplay);
    EXPECT_TRUE(benchmarkDisplay.positions.empty());
}

std::string testName(const ::testing::TestParamInfo<std::size_t>& info)
{
    std::string name = std::to_string(info.param) + "_";
    for (const char c : std::string(algorithmEntry(info.param).name)) {
        if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
            name += c;
        }
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(AllAlgorithms, CatalogueSorting, ::testing::Range<std::size_t>(0, kAlgorithmCount), testName);

}  // namespace
}  // namespace velmora
