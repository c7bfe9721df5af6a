#include "cli/bench_options.h"

#include <cctype>
#include <optional>
#include <string_view>

#include "text/decimal.h"

namespace velmora::cli {

namespace {

constexpr std::string_view kVersion = "1.0.0.0";

/// The animation page shows at most this many elements.
constexpr std::uint32_t kMaxAnimatedElements = kAnimationCapacity;

/// An algorithm name as typed, reduced to what identifies it: lower-case
/// letters and digits, without a bracketed suffix, so that "quicksort",
/// "Straight-Quicksort" and "Straight Quicksort (brixel.lib)" all match.
std::string nameKey(std::string_view name)
{
    std::string key;
    int depth = 0;
    for (const char c : name) {
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            depth = depth > 0 ? depth - 1 : 0;
        } else if (depth == 0 && std::isalnum(static_cast<unsigned char>(c)) != 0) {
            key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return key;
}

bool isAvailable(std::size_t index)
{
    return algorithmEntry(index).benchmarkVariant != nullptr && algorithmEntry(index).animatedVariant != nullptr;
}

std::optional<std::size_t> findAlgorithm(std::string_view item)
{
    const bool digits = !item.empty() && item.find_first_not_of("0123456789") == std::string_view::npos;
    if (digits) {
        if (item.size() <= 2) {
            const std::size_t index = std::stoul(std::string(item));
            if (index < kAlgorithmCount) {
                return index;
            }
        }
        return std::nullopt;
    }
    const std::string key = nameKey(item);
    for (std::size_t i = 0; i < kAlgorithmCount; ++i) {
        if (!key.empty() && nameKey(algorithmEntry(i).name) == key) {
            return i;
        }
    }
    return std::nullopt;
}

std::string helpText()
{
    std::string help =
        "Usage: velmora-bench [OPTION]...\n"
        "Run sorting algorithms on generated data and print one result row per\n"
        "algorithm: comparisons, exchanges, time and scratch memory, as the\n"
        "benchmark page of Velmora shows them. Rows are written as each algorithm\n"
        "finishes, divider-separated, every line ended by CR LF.\n"
        "\n"
        "Options:\n"
        "  -a, --algorithms=LIST    'all' (the default) or a comma-separated list of\n"
        "                           catalogue indexes or names, case-insensitive;\n"
        "                           the rows come in catalogue order\n"
        "  -n, --elements=N         number of elements, 1 to 1073741824 (default 100);\n"
        "                           1 to 128 with --variant animated\n"
        "  -p, --presorting=ORDER   unsorted (default), ascending or descending\n"
        "  -s, --seed=S             seed of the random data, 1 to 4294967295; empty or\n"
        "                           absent takes the millisecond tick count\n"
        "  -d, --divider=DIVIDER    tab (default) or semicolon\n"
        "      --no-header          leave out the line of column headers\n"
        "      --language=LANG      en (default) or de, for headers, presorting and\n"
        "                           messages\n"
        "      --verify             check after each algorithm that its array is\n"
        "                           ascending and a permutation of the generated data\n"
        "      --variant=VARIANT    benchmark (default) or animated: the animated\n"
        "                           variants on the animation page's data (values\n"
        "                           0 to N-1), without display and without delay\n"
        "  -h, --help               show this help and exit\n"
        "  -V, --version            show the version and exit\n"
        "\n"
        "Algorithms:\n";
    for (std::size_t i = 0; i < kAlgorithmCount; ++i) {
        help += (i < 10 ? "  " : " ") + std::to_string(i) + "  " + algorithmEntry(i).name;
        if (!isAvailable(i)) {
            help += " (not available in this build)";
        }
        help += '\n';
    }
    help +=
        "\n"
        "On a terminal, standard error shows the running algorithm and its live\n"
        "counters. Ctrl+C cancels the run like the Cancel button: the interrupted\n"
        "algorithm gets no row.\n"
        "\n"
        "Exit status:\n"
        "  0    every row is clean\n"
        "  1    some row carries \"! \" (out of scratch memory or stack)\n"
        "  2    a refused option, number, algorithm name or data block\n"
        "  3    --verify found a wrongly sorted array\n"
        "  130  interrupted by Ctrl+C\n";
    return help;
}

/// The raw texts of the options, before any of them is checked.
struct RawOptions {
    std::optional<std::string> algorithms, elements, presorting, seed, divider, language, variant;
    bool noHeader = false, verify = false, help = false, version = false;
};

struct OptionForm {
    std::string_view longName;
    char shortName;
    std::optional<std::string> RawOptions::*value;
    bool RawOptions::*flag;
};

constexpr std::array<OptionForm, 11> kOptionForms{{
    {"algorithms", 'a', &RawOptions::algorithms, nullptr},
    {"elements", 'n', &RawOptions::elements, nullptr},
    {"presorting", 'p', &RawOptions::presorting, nullptr},
    {"seed", 's', &RawOptions::seed, nullptr},
    {"divider", 'd', &RawOptions::divider, nullptr},
    {"language", 0, &RawOptions::language, nullptr},
    {"variant", 0, &RawOptions::variant, nullptr},
    {"no-header", 0, nullptr, &RawOptions::noHeader},
    {"verify", 0, nullptr, &RawOptions::verify},
    {"help", 'h', nullptr, &RawOptions::help},
    {"version", 'V', nullptr, &RawOptions::version},
}};

const OptionForm* findOption(std::string_view argument, std::optional<std::string>& inlineValue)
{
    std::string_view name;
    if (argument.starts_with("--")) {
        name = argument.substr(2);
        if (const auto eq = name.find('='); eq != std::string_view::npos) {
            inlineValue = std::string(name.substr(eq + 1));
            name = name.substr(0, eq);
        }
        for (const OptionForm& form : kOptionForms) {
            if (!form.longName.empty() && form.longName == name) {
                return &form;
            }
        }
        return nullptr;
    }
    if (argument.size() >= 2 && argument[0] == '-') {
        if (argument.size() > 2) {
            inlineValue = std::string(argument.substr(2));
        }
        for (const OptionForm& form : kOptionForms) {
            if (form.shortName != 0 && form.shortName == argument[1]) {
                return &form;
            }
        }
    }
    return nullptr;
}

/// Collects the options; an unknown one, a missing value or a stray argument
/// ends the parse with its reason.
bool collect(int argc, char** argv, RawOptions& raw, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument.empty() || argument[0] != '-' || argument == "-") {
            error = "unexpected argument '" + std::string(argument) + "'; see --help";
            return false;
        }
        std::optional<std::string> inlineValue;
        const OptionForm* form = findOption(argument, inlineValue);
        if (form == nullptr) {
            error = "unrecognized option '" + std::string(argument) + "'; see --help";
            return false;
        }
        if (form->flag != nullptr) {
            if (inlineValue) {
                error = "option '--" + std::string(form->longName) + "' takes no value";
                return false;
            }
            raw.*(form->flag) = true;
            continue;
        }
        if (!inlineValue) {
            if (i + 1 >= argc) {
                error = "option '--" + std::string(form->longName) + "' needs a value; see --help";
                return false;
            }
            inlineValue = argv[++i];
        }
        raw.*(form->value) = *inlineValue;
    }
    return true;
}

/// One of a few words, or the reason it is not.
template <class T, std::size_t N>
bool chooseWord(const std::optional<std::string>& given, std::string_view option,
                const std::array<std::pair<std::string_view, T>, N>& words, T& chosen, std::string& error)
{
    if (!given) {
        return true;
    }
    std::string allowed;
    for (std::size_t i = 0; i < N; ++i) {
        if (*given == words[i].first) {
            chosen = words[i].second;
            return true;
        }
        allowed += i == 0 ? "" : i + 1 == N ? " or " : ", ";
        allowed += words[i].first;
    }
    error = "--" + std::string(option) + " takes " + allowed + ", not '" + *given + "'";
    return false;
}

bool chooseAlgorithms(const std::optional<std::string>& given, Options& options, std::string& error)
{
    if (!given || *given == "all") {
        for (std::size_t i = 0; i < kAlgorithmCount; ++i) {
            options.ticked[i] = isAvailable(i);
        }
        return true;
    }
    if (given->empty()) {
        error = textIn(options.language, TXT_ERR_NO_ALGORITHM);
        return false;
    }
    std::string_view rest = *given;
    while (true) {
        const std::size_t comma = rest.find(',');
        const std::string_view item = rest.substr(0, comma);
        const std::optional<std::size_t> index = findAlgorithm(item);
        if (!index) {
            error = "unknown algorithm '" + std::string(item) + "'; see --help for the names";
            return false;
        }
        if (!isAvailable(*index)) {
            error = std::string(algorithmEntry(*index).name) + " is not available in this build";
            return false;
        }
        options.ticked[*index] = true;
        if (comma == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(comma + 1);
    }
    return true;
}

bool chooseElements(const std::optional<std::string>& given, Options& options, std::string& error)
{
    if (!given) {
        return true;
    }
    const FieldResult field = parseNumberField(*given, TXT_ERR_MAX_ELEMENTS, TXT_ERR_ELEMENTS_INVALID);
    if (!field.ok) {
        error = textIn(options.language, field.message);
        return false;
    }
    if (options.animated && field.value > kMaxAnimatedElements) {
        error = "--variant animated takes 1 to 128 elements";
        return false;
    }
    if (field.value > kMaxBenchmarkElements) {
        error = textIn(options.language, TXT_ERR_MAX_ELEMENTS);
        return false;
    }
    options.elements = field.value;
    return true;
}

}  // namespace

ParseResult parseCommandLine(int argc, char** argv, std::uint32_t tickCount)
{
    ParseResult result;
    result.status = kExitUsage;
    RawOptions raw;
    if (!collect(argc, argv, raw, result.error)) {
        return result;
    }
    if (raw.help || raw.version) {
        result.status = kExitClean;
        result.output = raw.help ? helpText() : "velmora-bench " + std::string(kVersion) + "\n";
        return result;
    }

    Options& options = result.options;
    std::string& error = result.error;
    using enum Presorting;
    constexpr std::array<std::pair<std::string_view, Language>, 2> kLanguages{{
        {"en", Language::English},
        {"de", Language::German},
    }};
    constexpr std::array<std::pair<std::string_view, Presorting>, 3> kPresortings{{
        {"unsorted", Unsorted},
        {"ascending", Ascending},
        {"descending", Descending},
    }};
    constexpr std::array<std::pair<std::string_view, ExportDivider>, 2> kDividers{{
        {"tab", ExportDivider::Tab},
        {"semicolon", ExportDivider::Semicolon},
    }};
    constexpr std::array<std::pair<std::string_view, bool>, 2> kVariants{{
        {"benchmark", false},
        {"animated", true},
    }};
    options.header = !raw.noHeader;
    options.verify = raw.verify;
    // The language first: the number messages below are given in it.
    if (!chooseWord(raw.language, "language", kLanguages, options.language, error) ||
        !chooseWord(raw.variant, "variant", kVariants, options.animated, error) ||
        !chooseWord(raw.presorting, "presorting", kPresortings, options.presorting, error) ||
        !chooseWord(raw.divider, "divider", kDividers, options.divider, error) ||
        !chooseAlgorithms(raw.algorithms, options, error) || !chooseElements(raw.elements, options, error)) {
        return result;
    }
    const SeedResult seed = readSeedField(raw.seed.value_or(""), nullptr, tickCount);
    if (!seed.ok) {
        error = textIn(options.language, seed.message);
        return result;
    }
    options.seed = seed.seed;
    result.run = true;
    result.status = kExitClean;
    return result;
}

}  // namespace velmora::cli
