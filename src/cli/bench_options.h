#pragma once
// The command line of velmora-bench: what to run, on which data, and how to
// print it.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "algorithms/catalogue.h"
#include "engine/result_export.h"
#include "engine/run_state.h"
#include "text/text_catalogue.h"

namespace velmora::cli {

/// Exit statuses, as scripts test them.
enum ExitStatus : int {
    kExitClean = 0,
    /// Some row carries "! ": an algorithm ran out of scratch or stack.
    kExitErrorRow = 1,
    /// The command line, a typed number, or the data block was refused.
    kExitUsage = 2,
    /// --verify found an array that is not a sorted permutation of its input.
    kExitVerifyFailed = 3,
    /// Interrupted by Ctrl+C (128 + SIGINT).
    kExitInterrupted = 130,
};

/// The element count of the benchmark page's first preset.
inline constexpr std::uint32_t kDefaultElements = 100;
/// The benchmark page's element limit, 2^30.
inline constexpr std::uint32_t kMaxBenchmarkElements = 1u << 30;

struct Options {
    std::array<bool, kAlgorithmCount> ticked{};
    std::uint32_t elements = kDefaultElements;
    Presorting presorting = Presorting::Unsorted;
    std::uint32_t seed = 0;
    ExportDivider divider = ExportDivider::Tab;
    bool header = true;
    Language language = Language::English;
    bool verify = false;
    bool animated = false;
};

/// What the command line asks for: run with `options`, or stop at once
/// printing `output` (help, version) or `error` (one line) with `status`.
struct ParseResult {
    bool run = false;
    Options options;
    int status = kExitClean;
    std::string output;
    std::string error;
};

/// Reads argv. The element count and the seed go through the page's parser,
/// limits and message texts (in the language chosen with --language); an
/// absent or empty seed takes `tickCount`.
ParseResult parseCommandLine(int argc, char** argv, std::uint32_t tickCount);

}  // namespace velmora::cli
