#include "animation/animation_page.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <algorithm>

#include "algorithms/catalogue.h"
#include "animation/bar_display.h"
#include "engine/data_generation.h"
#include "engine/worker.h"
#include "platform/page_support.h"
#include "platform/platform.h"
#include "platform/widget_text.h"
#include "text/text_catalogue.h"

namespace velmora {

namespace {

/// Right edges of the first two status bar parts, in pixels; the third
/// part reaches to the page's right end.
constexpr int kStatusPart0Right = 170;
constexpr int kStatusPart1Right = 340;
/// Height of a closed combo box or a push button, in dialog units.
constexpr int kControlHeightDlu = 13;
constexpr int kLabelHeightDlu = 10;

using platform::qString;
using platform::qText;

/// Refills a combo with new item texts, keeping its selected index and
/// without reporting the refill as a change of selection.
void refill(QComboBox* combo, const QStringList& items)
{
    const QSignalBlocker blocker(combo);
    const int selected = combo->currentIndex();
    combo->clear();
    combo->addItems(items);
    combo->setCurrentIndex(selected);
}

/// This page's labels take a condensed face before a smaller size when the
/// desktop font is wider than the dialog font the layout was made for.
void setFittingText(QLabel* label, const QString& text)
{
    platform::setFittingText(*label, text, platform::FontFit::CondenseThenShrink);
}

}  // namespace

AnimationPage::AnimationPage(RunState& run, QWidget* parent) : QWidget(parent), m_run(run)
{
    setObjectName(QStringLiteral("AnimationPage"));
    setFixedSize(platform::dluSize(359, 201));

    createControls();

    m_algorithm->clear();
    for (const AlgorithmEntry& entry : algorithmCatalogue()) {
        m_algorithm->addItem(qString(entry.name));
    }
    fillPresortingCombo();
    for (const std::uint32_t count : kAnimationElementCounts) {
        m_elements->addItem(qString(formatSigned(static_cast<std::int32_t>(count))));
    }
    fillDelayCombo();
    fillDelayPositionCombo();

    for (QComboBox* combo : {m_algorithm, m_presorting, m_elements, m_delay, m_delayPosition}) {
        combo->setCurrentIndex(0);
    }
    m_run.presorting = Presorting::Unsorted;
    m_run.elementCount = kAnimationElementCounts[0];
    m_run.rangeLow = 0;
    m_run.rangeHigh = kAnimationElementCounts[0] - 1;
    m_run.delayMs.store(kAnimationDelays[0], std::memory_order_relaxed);
    m_run.delayPosition.store(DelayPosition::AfterEachPass, std::memory_order_relaxed);
    m_run.seed = tickCount();

    m_run.display = m_display;
    applyTexts();

    // The first data appear with the display's first paint.
    m_run.data = m_run.animationData.data();
    generateData(m_run);

    m_counterTimer.setInterval(100);
    connect(&m_counterTimer, &QTimer::timeout, this, &AnimationPage::refreshCounters);
    connectCommands();
}

AnimationPage::~AnimationPage()
{
    platform::releaseRun(m_run, *this);
    if (m_run.display == m_display) {
        m_run.display = nullptr;
    }
}

void AnimationPage::createControls()
{
    const auto label = [this](const char* name, int x, int y) {
        auto* widget = new QLabel(this);
        widget->setObjectName(QString::fromLatin1(name));
        widget->setGeometry(platform::dluRect(x, y, 111, kLabelHeightDlu));
        return widget;
    };
    const auto combo = [this](const char* name, int x, int y, int width) {
        auto* widget = new QComboBox(this);
        widget->setObjectName(QString::fromLatin1(name));
        widget->setGeometry(platform::dluRect(x, y, width, kControlHeightDlu));
        return widget;
    };
    const auto button = [this](const char* name, int x, int y) {
        auto* widget = new QPushButton(this);
        widget->setObjectName(QString::fromLatin1(name));
        widget->setGeometry(platform::dluRect(x, y, 53, kControlHeightDlu));
        return widget;
    };

    m_algorithmLabel = label("S_ALGORITHM", 8, 7);
    m_algorithm = combo("CB_ALGORITHM", 124, 4, 107);
    m_presortingLabel = label("S_DATA2", 8, 23);
    m_presorting = combo("CB_DATA", 124, 20, 107);
    m_generate = button("B_GENERATE", 234, 20);
    m_seedLabel = label("S_INITVALUE", 8, 39);
    m_seed = combo("CB_INITVALUE", 124, 36, 107);
    m_elementsLabel = label("S_ELEMENTS2", 8, 55);
    m_elements = combo("CB_ELEMENTS", 124, 52, 107);
    m_options = button("B_OPTIONS", 295, 52);
    m_delayLabel = label("S_DELAY", 8, 71);
    m_delayPosition = combo("CB_DELAYPOS", 124, 68, 107);
    m_delay = combo("CB_DELAY", 234, 68, 53);
    m_start = button("B_START", 295, 68);

    // The seed field lists the seeds used; what is typed stays as typed
    // until Generate puts it at the top of the list in its plain form.
    m_seed->setEditable(true);
    m_seed->setInsertPolicy(QComboBox::NoInsert);
    m_seed->setCompleter(nullptr);

    const QRect displayRect = platform::dluRect(3, 86, 352, 98);
    m_display = new BarDisplay(m_run, displayRect.size(), this);
    m_display->move(displayRect.topLeft());

    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("STATUSBAR"));
    m_statusBar->setSizeGripEnabled(false);
    const int statusHeight = m_statusBar->sizeHint().height();
    m_statusBar->setGeometry(0, height() - statusHeight, width(), statusHeight);
    const std::array<int, 3> partWidths{kStatusPart0Right, kStatusPart1Right - kStatusPart0Right, 0};
    for (std::size_t part = 0; part < m_statusParts.size(); ++part) {
        auto* widget = new QLabel(m_statusBar);
        widget->setObjectName(QStringLiteral("STATUS_PART%1").arg(part));
        if (partWidths[part] > 0) {
            widget->setFixedWidth(partWidths[part]);
            m_statusBar->addWidget(widget);
        } else {
            m_statusBar->addWidget(widget, 1);
        }
        m_statusParts[part] = widget;
    }
}

void AnimationPage::fillPresortingCombo()
{
    refill(m_presorting, {qText(TXT_UNSORTED), qText(TXT_ASCENDING), qText(TXT_DESCENDING)});
}

void AnimationPage::fillDelayPositionCombo()
{
    refill(m_delayPosition, {qText(TXT_DELAY_PASS), qText(TXT_DELAY_COMPARISON), qText(TXT_DELAY_EXCHANGE)});
}

void AnimationPage::fillDelayCombo()
{
    QStringList items;
    for (const std::uint32_t delay : kAnimationDelays) {
        items << qString(formatSigned(static_cast<std::int32_t>(delay))) + qText(TXT_MS_SUFFIX);
    }
    refill(m_delay, items);
}

void AnimationPage::connectCommands()
{
    connect(m_start, &QPushButton::clicked, this, &AnimationPage::onStart);
    connect(m_generate, &QPushButton::clicked, this, &AnimationPage::onGenerate);
    connect(m_options, &QPushButton::clicked, this, &AnimationPage::onOptions);
    // Only the user's own edits: putting a remembered seed into the field is no edit.
    connect(m_seed->lineEdit(), &QLineEdit::textEdited, this, [this] { regenerate(false); });
    connect(m_presorting, &QComboBox::currentIndexChanged, this, &AnimationPage::onPresortingChanged);
    connect(m_elements, &QComboBox::currentIndexChanged, this, &AnimationPage::onElementsChanged);
    connect(m_delay, &QComboBox::currentIndexChanged, this, &AnimationPage::onDelayChanged);
    connect(m_delayPosition, &QComboBox::currentIndexChanged, this, &AnimationPage::onDelayPositionChanged);
}

void AnimationPage::applyTexts()
{
    const bool running = m_run.running.load(std::memory_order_relaxed);
    if (!running) {
        for (QLabel* part : m_statusParts) {
            part->clear();
        }
    }
    setFittingText(m_algorithmLabel, qText(TXT_ALGORITHM_LABEL));
    setFittingText(m_presortingLabel, qText(TXT_PRESORTING_LABEL));
    setFittingText(m_elementsLabel, qText(TXT_ELEMENTS_LABEL));
    setFittingText(m_delayLabel, qText(TXT_DELAY_LABEL));
    setFittingText(m_seedLabel, qText(TXT_SEED_LABEL));

    m_generate->setText(qText(TXT_GENERATE));
    m_options->setText(qText(TXT_OPTIONS));
    m_start->setText(qText(running && m_run.animated ? TXT_CANCEL : TXT_SORT));

    fillPresortingCombo();
    fillDelayPositionCombo();
    fillDelayCombo();
    m_display->applyTexts();
}

void AnimationPage::loadRunSettings()
{
    m_run.animated = true;
    m_run.presorting = static_cast<Presorting>(std::max(m_presorting->currentIndex(), 0));
    const auto count = kAnimationElementCounts.at(static_cast<std::size_t>(std::max(m_elements->currentIndex(), 0)));
    m_run.elementCount = count;
    m_run.rangeLow = 0;
    m_run.rangeHigh = count - 1;
    onDelayChanged(m_delay->currentIndex());
    onDelayPositionChanged(m_delayPosition->currentIndex());
    m_run.data = m_run.animationData.data();
}

void AnimationPage::onStart()
{
    if (m_run.running.load(std::memory_order_relaxed)) {
        cancelRun(m_run);
        return;
    }
    startRun(m_run, *this);
    m_delay->setFocus();
}

void AnimationPage::onGenerate()
{
    if (!m_run.running.load(std::memory_order_relaxed)) {
        regenerate(true);
    }
}

void AnimationPage::onPresortingChanged(int index)
{
    if (m_run.running.load(std::memory_order_relaxed) || index < 0) {
        return;
    }
    m_run.presorting = static_cast<Presorting>(index);
    regenerate(false);
}

void AnimationPage::onElementsChanged(int index)
{
    if (m_run.running.load(std::memory_order_relaxed) || index < 0) {
        return;
    }
    m_run.elementCount = kAnimationElementCounts.at(static_cast<std::size_t>(index));
    m_run.rangeHigh = m_run.elementCount - 1;
    regenerate(false);
}

void AnimationPage::onDelayChanged(int index)
{
    if (index >= 0) {
        m_run.delayMs.store(kAnimationDelays.at(static_cast<std::size_t>(index)), std::memory_order_relaxed);
    }
}

void AnimationPage::onDelayPositionChanged(int index)
{
    if (index >= 0) {
        m_run.delayPosition.store(static_cast<DelayPosition>(index), std::memory_order_relaxed);
    }
}

void AnimationPage::onOptions()
{
    m_display->showDisplayMenu(m_options->mapToGlobal(QPoint(0, m_options->height())));
}

void AnimationPage::regenerate(bool remember)
{
    const QByteArray typed = m_seed->currentText().toUtf8();
    const SeedResult result = readSeedField(std::string_view(typed.constData(), static_cast<std::size_t>(typed.size())),
                                            remember ? &m_seeds : nullptr, tickCount());
    if (!result.ok) {
        platform::messageBox(this, qText(result.message), qText(TXT_ERROR), platform::MessageIcon::Error);
        return;
    }
    m_run.seed = result.seed;
    if (remember && !typed.isEmpty()) {
        QStringList entries;
        for (const std::string& entry : m_seeds.entries()) {
            entries << qString(entry);
        }
        const QSignalBlocker blocker(m_seed);
        m_seed->clear();
        m_seed->addItems(entries);
        m_seed->setCurrentIndex(0);
    }
    generateData(m_run);
    m_display->drawAll();
}

void AnimationPage::refreshCounters()
{
    m_statusParts[1]->setText(qText(TXT_STATUS_COMPARISONS) + qString(formatCounter(readCounter(m_run.comparisons))));
    m_statusParts[2]->setText(qText(TXT_STATUS_EXCHANGES) + qString(formatCounter(readCounter(m_run.exchanges))));
}

// RunHost: the worker's calls, each complete on the UI thread before it returns.

void AnimationPage::pageMessage(PageMessage message, std::uint32_t)
{
    if (message == PageMessage::Counters) {
        platform::callOnUi(this, m_run.cancel, [this] { refreshCounters(); });
    }
}

void AnimationPage::setStartButtonText(const std::string& text)
{
    platform::callOnUi(this, m_run.cancel, [this, &text] { m_start->setText(qString(text)); });
}

void AnimationPage::setControlEnabled(std::string_view objectName, bool enabled)
{
    platform::callOnUi(this, m_run.cancel, [this, objectName, enabled] {
        if (auto* control = findChild<QWidget*>(qString(objectName))) {
            control->setEnabled(enabled);
        }
    });
}

std::size_t AnimationPage::checklistRowCount()
{
    return 0;
}

bool AnimationPage::isChecklistRowTicked(std::size_t)
{
    return false;
}

std::size_t AnimationPage::selectedAlgorithm()
{
    return platform::askOnUi(this, m_run.cancel, [this] {
        const int index = m_algorithm->currentIndex();
        return index < 0 ? kAlgorithmCount : static_cast<std::size_t>(index);
    });
}

void AnimationPage::setStatusText(int part, const std::string& text)
{
    if (part < 0 || part >= static_cast<int>(m_statusParts.size())) {
        return;
    }
    platform::callOnUi(this, m_run.cancel, [this, part, &text] { m_statusParts[part]->setText(qString(text)); });
}

std::string AnimationPage::statusText(int part)
{
    if (part < 0 || part >= static_cast<int>(m_statusParts.size())) {
        return {};
    }
    return platform::askOnUi(this, m_run.cancel, [this, part] { return m_statusParts[part]->text().toStdString(); });
}

void AnimationPage::startCounterTimer()
{
    platform::callOnUi(this, m_run.cancel, [this] { m_counterTimer.start(); });
}

void AnimationPage::stopCounterTimer()
{
    platform::callOnUi(this, m_run.cancel, [this] { m_counterTimer.stop(); });
}

void AnimationPage::appendResultRow(const ResultRow&) {}

void AnimationPage::showWarning(const std::string& text, const std::string& caption)
{
    platform::callOnUi(this, m_run.cancel, [this, &text, &caption] {
        platform::messageBox(this, qString(text), qString(caption), platform::MessageIcon::Warning);
    });
}

void AnimationPage::redrawDisplay()
{
    platform::callOnUi(this, m_run.cancel, [this] { m_display->drawAll(); });
}

}  // namespace velmora
