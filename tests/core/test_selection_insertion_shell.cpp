#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "algorithms/catalogue.h"
#include "algorithms/selection_insertion_shell.h"
#include "sort_test_support.h"

namespace velmora {
namespace {

using test_support::Algorithm;
using test_support::RecordingHooks;

constexpr std::size_t kSelection = 0;
constexpr std::size_t kInsertion = 1;
constexpr std::size_t kShell = 2;

const std::array<Algorithm, 3> kAlgorithms{{
    {algorithmIndex("Selectionsort").value(), &selectionsort<RecordingHooks>},
    {algorithmIndex("Insertionsort").value(), &insertionsort<RecordingHooks>},
    {algorithmIndex("Shellsort").value(), &shellsort<RecordingHooks>},
}};

TEST(SelectionInsertionShell, CountTable)
{
    // Counts of Selection, Insertion, Shell.
    const std::vector<test_support::CountRow<3>> rows{
        {{7}, {{{0, 0}, {0, 0}, {0, 0}}}},
        {{3, 1, 2}, {{{3, 2}, {3, 4}, {3, 4}}}},
        {{1, 2, 3}, {{{3, 0}, {2, 2}, {2, 2}}}},
        {{2, 2, 1}, {{{3, 1}, {3, 4}, {3, 4}}}},
        {{0, 1, 2, 3, 4}, {{{10, 0}, {4, 4}, {4, 4}}}},
        {{4, 3, 2, 1, 0}, {{{10, 2}, {10, 14}, {10, 14}}}},
        {{5, 1, 4, 2, 8}, {{{10, 2}, {7, 8}, {7, 8}}}},
        {{6, 5, 4, 3, 2, 1}, {{{15, 3}, {15, 20}, {12, 13}}}},
        {test_support::ascending(10), {{{45, 0}, {9, 9}, {14, 14}}}},
        {test_support::descending(10), {{{45, 5}, {45, 54}, {30, 39}}}},
        // Unsigned order: the top-bit values are the largest.
        {{0x80000000u, 0x7fffffffu, 4294967295u, 0}, {{{6, 2}, {5, 7}, {5, 7}}}},
    };
    test_support::expectCountTable(kAlgorithms, rows);
}

TEST(SelectionInsertionShell, HookSequences)
{
    const std::vector<test_support::SequenceRow> rows{
        {kSelection, {3, 1, 2}, "P S(1,0) S(2,1) W(1) W(0) E P S(2,1) W(2) W(1) E"},
        {kSelection, {1, 2, 3}, "P S(1,0) S(2,0) P S(2,1)"},
        // Every key is written back, also where it stood.
        {kInsertion, {1, 2, 3}, "P S(0,1) W(1) E P S(1,2) W(2) E"},
        {kInsertion, {3, 1, 2}, "P S(0,1) W(1) E W(0) E P S(1,2) W(2) E S(0,2) W(1) E"},
        {kShell, {3, 1, 2}, "P S(0,1) W(1) E W(0) E S(1,2) W(2) E S(0,2) W(1) E"},
        // A single element: only Shellsort's one gap pass pauses.
        {kSelection, {5}, ""},
        {kInsertion, {5}, ""},
        {kShell, {5}, "P"},
    };
    test_support::expectSequenceTable(kAlgorithms, rows);
}

TEST(SelectionInsertionShell, ShellsortGapFivePassMovesTheFirstKeyDown)
{
    const std::string sequence = test_support::record(&shellsort<RecordingHooks>, {6, 5, 4, 3, 2, 1}).sequence;
    EXPECT_EQ(sequence.rfind("P S(0,5) W(5) E W(0) E P S(0,1) W(1) E ", 0), 0u) << sequence;
}

/// The gaps a recorded Shellsort run used: each pass pause is followed by the
/// comparison of position 0 with the pass's first key at position gap.
std::vector<std::uint64_t> recordedGaps(std::uint32_t n)
{
    const std::string sequence = test_support::record(&shellsort<RecordingHooks>, test_support::descending(n)).sequence;
    std::vector<std::uint64_t> gaps;
    for (std::size_t at = sequence.find("P S(0,"); at != std::string::npos; at = sequence.find("P S(0,", at + 1)) {
        gaps.push_back(std::stoull(sequence.substr(at + 6)));
    }
    return gaps;
}

TEST(SelectionInsertionShell, ShellsortGaps)
{
    struct Row {
        std::uint32_t n;
        std::vector<std::uint64_t> gaps;
    };
    const std::vector<Row> rows{
        {2, {1}},
        {5, {1}},
        {6, {5, 1}},
        {21, {5, 1}},
        {22, {21, 5, 1}},
        {85, {21, 5, 1}},
        {86, {85, 21, 5, 1}},
        {128, {85, 21, 5, 1}},
        {1000, {341, 85, 21, 5, 1}},
        {1'000'000, {349525, 87381, 21845, 5461, 1365, 341, 85, 21, 5, 1}},
        {1'073'741'824,
         {357913941, 89478485, 22369621, 5592405, 1398101, 349525, 87381, 21845, 5461, 1365, 341, 85, 21, 5, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.n);
        std::vector<std::uint64_t> gaps;
        for (std::uint64_t value = shellStartValue(row.n); value != 1;) {
            value /= 4;
            gaps.push_back(value);
        }
        EXPECT_EQ(gaps, row.gaps);
        if (row.n <= 1000) {
            EXPECT_EQ(recordedGaps(row.n), row.gaps);
        }
    }
    // Beyond the largest element count the start value still grows instead of wrapping.
    EXPECT_EQ(shellStartValue(4294967295u), 5726623061u);
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// A key that moves further than one counted piece of the benchmark variant
// (a descending array): every comparison and write is still counted.
TEST(InsertionsortCounts, AKeyMovingFurtherThanOnePieceIsCountedInFull)
{
    const std::uint32_t n = kInsertPieceMoves + 100;
    std::vector<std::uint32_t> values = test_support::descending(n);
    const std::uint64_t pairs = std::uint64_t{n} * (n - 1) / 2;
    EXPECT_EQ(test_support::runVariant(insertionsortBenchmark, values).counts,
              (test_support::Counts{pairs, pairs + n - 1}));
    EXPECT_EQ(values, test_support::ascending(n));
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

/// One insertion pass with gap `gap` as the steps define it, counting each
/// comparison and each write.
test_support::Counts countedPass(std::vector<std::uint32_t>& values, std::size_t gap)
{
    test_support::Counts counts;
    for (std::size_t i = gap; i < values.size(); ++i) {
        const std::uint32_t key = values[i];
        std::size_t pos = i;
        while (pos >= gap) {
            ++counts.comparisons;
            if (values[pos - gap] <= key) {
                break;
            }
            values[pos] = values[pos - gap];
            ++counts.exchanges;
            pos -= gap;
        }
        values[pos] = key;
        ++counts.exchanges;
    }
    return counts;
}

// Keys whose scans move further than the counting pass lets one scan go
// between two counts: the counts and the array are those of the steps, also
// where a scan ends right at the limit or one move past it.
TEST(ShellsortCounts, KeysMovingFurtherThanOneScanPieceAreCountedInFull)
{
    constexpr auto moves = static_cast<std::uint32_t>(shell_detail::kShellKeyMoves);
    struct Row {
        const char* name;
        std::vector<std::uint32_t> values;
        std::uint32_t gap;
    };
    std::vector<Row> rows;
    rows.push_back({"descending, gap 1", test_support::descending(moves + 100), 1});
    rows.push_back({"descending, gap 3", test_support::descending(3 * (moves + 10) + 2), 3});
    // The last key stops at position 2, after the equal element at 1.
    std::vector<std::uint32_t> equalStop = test_support::ascending(moves + 100);
    equalStop.back() = 1;
    rows.push_back({"ascending, last key small, gap 1", equalStop, 1});
    for (const std::uint32_t extra : {0u, 1u}) {
        // The last key makes `moves + extra` moves, then one last comparison.
        std::vector<std::uint32_t> values(moves + 2 + extra);
        for (std::uint32_t i = 0; i < values.size(); ++i) {
            values[i] = 2 * i;
        }
        values.back() = 1;
        rows.push_back({extra == 0 ? "one key, exactly the limit" : "one key, one move past the limit", values, 1});
    }
    for (Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::uint32_t> expected = row.values;
        const test_support::Counts counts = countedPass(expected, row.gap);
        RunState run;
        BenchmarkHooks hooks(run);
        const auto n = static_cast<std::uint32_t>(row.values.size());
        shell_detail::shellPass(hooks, row.values.data(), n, row.gap);
        hooks.finish();
        EXPECT_EQ((test_support::Counts{readCounter(run.comparisons), readCounter(run.exchanges)}), counts);
        EXPECT_EQ(row.values, expected);
    }
}

// A cancel is seen at the first publication even inside keys that move far.
TEST(ShellsortCounts, ACancelIsSeenAtTheFirstPublicationInsideALongScan)
{
    constexpr std::uint64_t interval = BenchmarkHooks::kPublishInterval;
    std::vector<std::uint32_t> values = test_support::descending(4 * shell_detail::kShellKeyMoves);
    RunState run;
    run.cancel.request();
    BenchmarkHooks hooks(run);
    EXPECT_THROW(shell_detail::shellPass(hooks, values.data(), static_cast<std::uint32_t>(values.size()), 1),
                 RunAborted);
    const std::uint64_t counts = readCounter(run.comparisons) + readCounter(run.exchanges);
    EXPECT_GE(counts, interval);
    EXPECT_LE(counts, 3 * interval);
}

}  // namespace
}  // namespace velmora
