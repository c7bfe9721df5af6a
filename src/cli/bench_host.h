#pragma once
// The page that velmora-bench runs the engine for: result rows go to standard
// output as export lines, messages and the live status line to standard
// error. Host calls run directly on the calling thread under one lock, so
// each is complete before the worker goes on; once the run is interrupted
// the worker's calls are refused, so no row or message of it gets out.

#include <array>
#include <cstdint>
#include <mutex>
#include <string>

#include "cli/bench_options.h"
#include "engine/run_host.h"
#include "engine/run_state.h"

namespace velmora::cli {

/// An order-independent digest of an array: equal for every permutation of
/// the same values, and, short of a deliberate collision, only for those.
struct Fingerprint {
    std::uint64_t count = 0;
    std::uint64_t sum = 0;
    std::uint64_t mixedSum = 0;
    friend bool operator==(const Fingerprint&, const Fingerprint&) = default;
};

class BenchHost final : public RunHost {
public:
    /// `liveStatus`: standard error is a terminal that shows the status line.
    BenchHost(RunState& run, const Options& options, bool liveStatus);

    void pageMessage(PageMessage message, std::uint32_t wParam) override;
    void setStartButtonText(const std::string& text) override;
    void setControlEnabled(std::string_view objectName, bool enabled) override;
    std::size_t checklistRowCount() override;
    bool isChecklistRowTicked(std::size_t row) override;
    std::size_t selectedAlgorithm() override;
    void setStatusText(int part, const std::string& text) override;
    std::string statusText(int part) override;
    void startCounterTimer() override;
    void stopCounterTimer() override;
    void appendResultRow(const ResultRow& row) override;
    void showWarning(const std::string& text, const std::string& caption) override;
    void redrawDisplay() override;

    void printHeader();
    /// The animated run of catalogue entry `index` comes next; with --verify
    /// its input is fingerprinted when the run's timing begins.
    void prepareAnimatedRun(std::size_t index);
    /// After an animated run that ended by itself: its row, checked and printed.
    void reportAnimatedRun();
    /// Redraws the status line; its counters are read afresh when `counters`
    /// is set (MSG_COUNTERS) or the counter timer runs (the 100 ms ticks).
    void refreshStatusLine(bool counters = false);
    void clearStatusLine();
    /// Ctrl+C: from here on the worker's rows and messages are refused.
    void closeOutput();

    /// 0, 1 or 3, from the rows printed so far.
    [[nodiscard]] int exitStatus() const;

private:
    /// Checks (with --verify) and prints one row; RunAborted once the output is closed.
    void report(const ResultRow& row);
    void printLineLocked(const std::string& line);
    void clearStatusLineLocked();
    void warnLocked(const std::string& text);

    RunState& m_run;
    const Options& m_options;
    const bool m_liveStatus;
    std::size_t m_selected = 0;
    /// The fingerprint of the next algorithm's input is still to be taken.
    bool m_inputPending = false;
    Fingerprint m_input;

    mutable std::mutex m_mutex;
    std::array<std::string, 3> m_status;
    bool m_timerRunning = false;
    bool m_statusShown = false;
    bool m_closed = false;
    bool m_errorRow = false;
    bool m_verifyFailed = false;
};

}  // namespace velmora::cli
