#pragma once
// The "Graphical representation" page: one algorithm animated over
// 8 to 128 elements on the bar display, and the run host of animated runs.

#include <QWidget>

#include "engine/run_host.h"
#include "engine/run_state.h"

namespace velmora {

class AnimationPage : public QWidget, public RunHost {
    Q_OBJECT

public:
    AnimationPage(RunState& run, QWidget* parent);

    /// Writes the active language's texts into the page.
    void applyTexts();
    /// Loads the page's settings into the run state (on every switch to this page).
    void loadRunSettings();

    // RunHost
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

private:
    RunState& m_run;
};

}  // namespace velmora
