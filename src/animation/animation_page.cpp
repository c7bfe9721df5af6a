#include "animation/animation_page.h"

#include "platform/platform.h"

namespace velmora {

AnimationPage::AnimationPage(RunState& run, QWidget* parent) : QWidget(parent), m_run(run)
{
    setObjectName(QStringLiteral("AnimationPage"));
    setFixedSize(platform::dluSize(359, 201));
}

void AnimationPage::applyTexts() {}
void AnimationPage::loadRunSettings() {}

void AnimationPage::pageMessage(PageMessage, std::uint32_t) {}
void AnimationPage::setStartButtonText(const std::string&) {}
void AnimationPage::setControlEnabled(std::string_view, bool) {}
std::size_t AnimationPage::checklistRowCount() { return 0; }
bool AnimationPage::isChecklistRowTicked(std::size_t) { return false; }
std::size_t AnimationPage::selectedAlgorithm() { return 0; }
void AnimationPage::setStatusText(int, const std::string&) {}
std::string AnimationPage::statusText(int) { return {}; }
void AnimationPage::startCounterTimer() {}
void AnimationPage::stopCounterTimer() {}
void AnimationPage::appendResultRow(const ResultRow&) {}
void AnimationPage::showWarning(const std::string&, const std::string&) {}
void AnimationPage::redrawDisplay() {}

}  // namespace velmora
