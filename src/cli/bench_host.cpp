#include "cli/bench_host.h"

#include <algorithm>
#include <cstdio>

#include "algorithms/catalogue.h"
#include "engine/result_export.h"
#include "engine/run_control.h"
#include "engine/worker.h"
#include "text/decimal.h"
#include "text/text_catalogue.h"

namespace velmora::cli {

namespace {

/// Elements checked between two tests of the cancel flag: a millisecond or
/// so, so that Ctrl+C during the check of 2^30 elements is seen at once.
constexpr std::uint32_t kCheckChunk = 1u << 20;

/// Every column, in catalogue order: the whole result on standard output.
constexpr std::array<int, 8> kAllColumns{0, 1, 2, 3, 4, 5, 6, 7};

/// The finaliser of SplitMix64: spreads each value over 64 bits, so that
/// sums of different multisets of values practically never agree.
constexpr std::uint64_t mix(std::uint64_t z)
{
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

void throwIfCancelled(const RunState& run)
{
    if (run.cancel.requested()) {
        throw RunAborted{};
    }
}

Fingerprint fingerprintOf(const RunState& run)
{
    Fingerprint print;
    print.count = run.elementCount;
    for (std::uint32_t begin = 0; begin < run.elementCount; begin += kCheckChunk) {
        throwIfCancelled(run);
        const std::uint32_t end = begin + std::min(kCheckChunk, run.elementCount - begin);
        for (std::uint32_t p = begin; p < end; ++p) {
            print.sum += run.data[p];
            print.mixedSum += mix(run.data[p]);
        }
    }
    return print;
}

bool isAscending(const RunState& run)
{
    for (std::uint32_t begin = 1; begin < run.elementCount; begin += kCheckChunk) {
        throwIfCancelled(run);
        const std::uint32_t end = begin + std::min(kCheckChunk, run.elementCount - begin);
        for (std::uint32_t p = begin; p < end; ++p) {
            if (run.data[p - 1] > run.data[p]) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

BenchHost::BenchHost(RunState& run, const Options& options, bool liveStatus)
    : m_run(run), m_options(options), m_liveStatus(liveStatus)
{
}

void BenchHost::pageMessage(PageMessage message, std::uint32_t wParam)
{
    switch (message) {
    case PageMessage::Counters:
        if (m_inputPending) {
            // The data are generated and not yet touched: the algorithm's
            // timing begins right after this message.
            m_input = fingerprintOf(m_run);
            m_inputPending = false;
        }
        refreshStatusLine(true);
        break;
    case PageMessage::AlgorithmBegin: {
        m_inputPending = m_options.verify;
        std::lock_guard lock(m_mutex);
        m_status = {algorithmEntry(wParam).name, text(TXT_CREATING_ELEMENTS), ""};
        break;
    }
    case PageMessage::RunEnd: {
        std::lock_guard lock(m_mutex);
        m_status = {};
        break;
    }
    }
}

// A shell has no buttons or fields to lock while the run goes on.
void BenchHost::setStartButtonText(const std::string&) {}
void BenchHost::setControlEnabled(std::string_view, bool) {}

std::size_t BenchHost::checklistRowCount()
{
    return kAlgorithmCount;
}

bool BenchHost::isChecklistRowTicked(std::size_t row)
{
    return row < kAlgorithmCount && m_options.ticked[row];
}

std::size_t BenchHost::selectedAlgorithm()
{
    return m_selected;
}

void BenchHost::setStatusText(int part, const std::string& text)
{
    std::lock_guard lock(m_mutex);
    if (part >= 0 && part < static_cast<int>(m_status.size())) {
        m_status[static_cast<std::size_t>(part)] = text;
    }
}

std::string BenchHost::statusText(int part)
{
    std::lock_guard lock(m_mutex);
    return part >= 0 && part < static_cast<int>(m_status.size()) ? m_status[static_cast<std::size_t>(part)] : "";
}

void BenchHost::startCounterTimer()
{
    std::lock_guard lock(m_mutex);
    m_timerRunning = true;
}

void BenchHost::stopCounterTimer()
{
    std::lock_guard lock(m_mutex);
    m_timerRunning = false;
}

void BenchHost::appendResultRow(const ResultRow& row)
{
    report(row);
}

void BenchHost::showWarning(const std::string& text, const std::string&)
{
    std::lock_guard lock(m_mutex);
    if (m_closed) {
        throw RunAborted{};
    }
    warnLocked(text);
}

void BenchHost::redrawDisplay() {}

void BenchHost::printHeader()
{
    if (!m_options.header) {
        return;
    }
    std::lock_guard lock(m_mutex);
    printLineLocked(formatHeaderLine(kAllColumns, m_options.divider, m_options.language));
}

void BenchHost::prepareAnimatedRun(std::size_t index)
{
    m_selected = index;
    m_inputPending = m_options.verify;
}

void BenchHost::reportAnimatedRun()
{
    report(composeResultRow(m_run, m_selected));
}

void BenchHost::report(const ResultRow& row)
{
    // A failed run's array is partly sorted by design: only clean rows are checked.
    std::string failure;
    if (m_options.verify && m_run.error == RunError::None) {
        if (!isAscending(m_run)) {
            failure = ": the sorted array is not in ascending order";
        } else if (fingerprintOf(m_run) != m_input) {
            failure = ": the sorted array is not a permutation of the generated data";
        }
    }
    std::lock_guard lock(m_mutex);
    if (m_closed) {
        throw RunAborted{};
    }
    printLineLocked(formatRowLine(row, kAllColumns, m_options.divider));
    m_errorRow = m_errorRow || m_run.error != RunError::None;
    if (!failure.empty()) {
        m_verifyFailed = true;
        warnLocked(row[0] + failure);
    }
}

void BenchHost::refreshStatusLine(bool counters)
{
    if (!m_liveStatus) {
        return;
    }
    std::lock_guard lock(m_mutex);
    if (m_closed || m_status[0].empty()) {
        return;
    }
    if (counters || m_timerRunning) {
        m_status[1] = text(TXT_STATUS_COMPARISONS) + formatCounter(readCounter(m_run.comparisons));
        m_status[2] = text(TXT_STATUS_EXCHANGES) + formatCounter(readCounter(m_run.exchanges));
    }
    std::string line = "\r" + m_status[0];
    for (std::size_t part = 1; part < m_status.size(); ++part) {
        if (!m_status[part].empty()) {
            line += "  " + m_status[part];
        }
    }
    line += "\x1b[K";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    m_statusShown = true;
}

void BenchHost::clearStatusLine()
{
    std::lock_guard lock(m_mutex);
    clearStatusLineLocked();
}

void BenchHost::closeOutput()
{
    std::lock_guard lock(m_mutex);
    m_closed = true;
    clearStatusLineLocked();
}

int BenchHost::exitStatus() const
{
    std::lock_guard lock(m_mutex);
    if (m_verifyFailed) {
        return kExitVerifyFailed;
    }
    return m_errorRow ? kExitErrorRow : kExitClean;
}

void BenchHost::printLineLocked(const std::string& line)
{
    clearStatusLineLocked();
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

void BenchHost::clearStatusLineLocked()
{
    if (m_statusShown) {
        std::fputs("\r\x1b[K", stderr);
        std::fflush(stderr);
        m_statusShown = false;
    }
}

void BenchHost::warnLocked(const std::string& text)
{
    clearStatusLineLocked();
    std::fprintf(stderr, "velmora-bench: %s\n", text.c_str());
    std::fflush(stderr);
}

}  // namespace velmora::cli
