#include "benchmark/benchmark_page.h"

#include "platform/platform.h"

namespace velmora {

BenchmarkPage::BenchmarkPage(RunState& run, QWidget* parent) : QWidget(parent), m_run(run)
{
    setObjectName(QStringLiteral("BenchmarkPage"));
    setFixedSize(platform::dluSize(359, 201));
}

void BenchmarkPage::applyTexts() {}

void BenchmarkPage::pageMessage(PageMessage, std::uint32_t) {}
void BenchmarkPage::setStartButtonText(const std::string&) {}
void BenchmarkPage::setControlEnabled(std::string_view, bool) {}
std::size_t BenchmarkPage::checklistRowCount() { return 0; }
bool BenchmarkPage::isChecklistRowTicked(std::size_t) { return false; }
std::size_t BenchmarkPage::selectedAlgorithm() { return 0; }
void BenchmarkPage::setStatusText(int, const std::string&) {}
std::string BenchmarkPage::statusText(int) { return {}; }
void BenchmarkPage::startCounterTimer() {}
void BenchmarkPage::stopCounterTimer() {}
void BenchmarkPage::appendResultRow(const ResultRow&) {}
void BenchmarkPage::showWarning(const std::string&, const std::string&) {}
void BenchmarkPage::redrawDisplay() {}

}  // namespace velmora
