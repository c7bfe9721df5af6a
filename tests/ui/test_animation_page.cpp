// The animation page driven through its controls: start state, data
// generation from the seed field, animated runs through the worker, cancel,
// the delay changed during a run, and language changes.

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <vector>

#include "algorithms/catalogue.h"
#include "animation/animation_page.h"
#include "animation/bar_display.h"
#include "bar_display_probe.h"
#include "engine/scratch.h"
#include "engine/worker.h"
#include "platform/platform.h"
#include "text/text_catalogue.h"
#include "widget_test_support.h"

namespace velmora {

namespace {

constexpr int kQuicksort = 11;
constexpr int kDelay20000 = 16;
constexpr int kDelay500 = 11;
constexpr int kDelay20 = 4;
constexpr int kElements128 = 6;
constexpr int kRunTimeoutMs = 10000;

/// A clock whose every pause waits for the test to allow it, and that
/// advances by the time slept, so each pause is exactly what the pacing
/// rule asks for. A cancel ends a waiting pause.
class GatedClock final : public Clock {
public:
    explicit GatedClock(CancelToken& cancel) : m_cancel(cancel) {}

    std::uint32_t now() override
    {
        std::lock_guard lock(m_mutex);
        return m_time;
    }
    void sleepFor(std::uint32_t ms, CancelToken& cancel) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_sleeps.push_back(ms);
        }
        cancel.waitUntil([this] { return m_permits > 0; });
        std::lock_guard lock(m_mutex);
        if (m_permits > 0) {
            --m_permits;
        }
        m_time += ms;
    }
    /// Lets the pause that waits (or the next one) end.
    void allowOne()
    {
        m_cancel.notify([this] { ++m_permits; });
    }
    /// Lets every pause from now on end at once.
    void allowAll()
    {
        m_cancel.notify([this] { m_permits = 1 << 30; });
    }
    std::vector<std::uint32_t> sleeps() const
    {
        std::lock_guard lock(m_mutex);
        return m_sleeps;
    }

private:
    CancelToken& m_cancel;
    mutable std::mutex m_mutex;
    std::uint32_t m_time = 1000;
    std::vector<std::uint32_t> m_sleeps;
    int m_permits = 0;  // guarded by the cancel token's lock
};

}  // namespace

class TestAnimationPage : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_messages.clear();
        test::recordMessageBoxes(m_messages);
        setActiveLanguage(Language::English);
        m_run = std::make_unique<RunState>();
        m_page = std::make_unique<AnimationPage>(*m_run, nullptr);
        // What the main window does when the page becomes current.
        m_page->loadRunSettings();
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
    }
    void cleanup()
    {
        m_page.reset();
        m_run.reset();
        platform::restoreDefaultServices();
        setActiveLanguage(Language::English);
    }

    void startState()
    {
        QCOMPARE(combo("CB_ALGORITHM")->count(), 15);
        QCOMPARE(combo("CB_ALGORITHM")->currentText(), QStringLiteral("Bubblesort"));
        QCOMPARE(combo("CB_ALGORITHM")->itemText(8), QStringLiteral("Straight 2-Way Mergesort"));
        QCOMPARE(combo("CB_DATA")->currentText(), QStringLiteral("Unsorted"));
        QCOMPARE(combo("CB_ELEMENTS")->count(), 7);
        QCOMPARE(combo("CB_ELEMENTS")->currentText(), QStringLiteral("8"));
        QCOMPARE(combo("CB_ELEMENTS")->itemText(kElements128), QStringLiteral("128"));
        QCOMPARE(combo("CB_DELAY")->count(), 17);
        QCOMPARE(combo("CB_DELAY")->currentText(), QStringLiteral("0 ms"));
        QCOMPARE(combo("CB_DELAY")->itemText(kDelay20000), QStringLiteral("20000 ms"));
        QCOMPARE(combo("CB_DELAYPOS")->currentText(), QStringLiteral("after each pass"));
        QCOMPARE(combo("CB_INITVALUE")->currentText(), QString());
        QCOMPARE(combo("CB_INITVALUE")->count(), 0);
        QCOMPARE(button("B_START")->text(), QStringLiteral("&Sort"));
        QCOMPARE(button("B_GENERATE")->text(), QStringLiteral("&Generate"));
        QCOMPARE(label("S_INITVALUE")->text(), QStringLiteral("RND Initialization value (optional):"));
        QCOMPARE(display()->size(), QSize(528, 159));

        QCOMPARE(m_run->elementCount, 8u);
        QCOMPARE(m_run->rangeHigh, 7u);
        QCOMPARE(m_run->delayMs.load(), 0u);
        QCOMPARE(m_run->data, m_run->animationData.data());
        QVERIFY(isPermutation(8));
        verifyDisplayShowsData(8);
        QVERIFY(m_messages.empty());
    }

    void elements128WithoutSeedGiveNewOrders()
    {
        combo("CB_ELEMENTS")->setCurrentIndex(kElements128);
        QCOMPARE(m_run->elementCount, 128u);
        QCOMPARE(m_run->rangeHigh, 127u);
        QVERIFY(isPermutation(128));
        verifyDisplayShowsData(128);
        const auto first = m_run->animationData;
        QTest::qWait(5);  // the empty field seeds from the tick count
        combo("CB_ELEMENTS")->setCurrentIndex(0);
        combo("CB_ELEMENTS")->setCurrentIndex(kElements128);
        QVERIFY(isPermutation(128));
        QVERIFY(m_run->animationData != first);
        QCOMPARE(combo("CB_INITVALUE")->count(), 0);
    }

    void typedSeedGivesTheSameDataAndGenerateRemembersIt()
    {
        QTest::keyClicks(combo("CB_INITVALUE")->lineEdit(), QStringLiteral("5"));
        QCOMPARE(m_run->seed, 5u);
        const std::vector<std::uint32_t> withSeed5 = inUse(8);
        QVERIFY(isPermutation(8));

        combo("CB_DATA")->setCurrentIndex(1);
        QCOMPARE(m_run->presorting, Presorting::Ascending);
        QVERIFY(std::is_sorted(m_run->animationData.begin(), m_run->animationData.begin() + 8));
        combo("CB_DATA")->setCurrentIndex(0);
        QCOMPARE(inUse(8), withSeed5);
        combo("CB_ELEMENTS")->setCurrentIndex(1);
        combo("CB_ELEMENTS")->setCurrentIndex(0);
        QCOMPARE(inUse(8), withSeed5);
        QCOMPARE(combo("CB_INITVALUE")->count(), 0);

        QTest::mouseClick(button("B_GENERATE"), Qt::LeftButton);
        QCOMPARE(inUse(8), withSeed5);
        QCOMPARE(combo("CB_INITVALUE")->count(), 1);
        QCOMPARE(combo("CB_INITVALUE")->currentText(), QStringLiteral("5"));

        combo("CB_INITVALUE")->lineEdit()->clear();
        QTest::keyClicks(combo("CB_INITVALUE")->lineEdit(), QStringLiteral("7"));
        QTest::mouseClick(button("B_GENERATE"), Qt::LeftButton);
        combo("CB_INITVALUE")->lineEdit()->clear();
        QTest::keyClicks(combo("CB_INITVALUE")->lineEdit(), QStringLiteral("5"));
        QTest::mouseClick(button("B_GENERATE"), Qt::LeftButton);
        QCOMPARE(combo("CB_INITVALUE")->itemText(0), QStringLiteral("5"));
        QCOMPARE(combo("CB_INITVALUE")->itemText(1), QStringLiteral("7"));
        QCOMPARE(combo("CB_INITVALUE")->count(), 2);

        // Generate lists a seed in its plain form: 052 becomes 52.
        QTest::keyClicks(combo("CB_INITVALUE")->lineEdit(), QStringLiteral("2"));
        QTest::keyClick(combo("CB_INITVALUE")->lineEdit(), Qt::Key_Home);
        QTest::keyClicks(combo("CB_INITVALUE")->lineEdit(), QStringLiteral("0"));
        QCOMPARE(combo("CB_INITVALUE")->currentText(), QStringLiteral("052"));
        QCOMPARE(m_run->seed, 52u);
        QTest::mouseClick(button("B_GENERATE"), Qt::LeftButton);
        QCOMPARE(combo("CB_INITVALUE")->currentText(), QStringLiteral("52"));
        QCOMPARE(combo("CB_INITVALUE")->count(), 3);
        QVERIFY(m_messages.empty());
    }

    void refusedSeedTextLeavesTheData_data()
    {
        // Typed key by key: the field is read at every key, so `prefix` may
        // already generate; the last key makes the text one that is refused.
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("message");
        const QString invalid = QStringLiteral("The initialization value for the random number generator is invalid!");
        const QString tooLarge = QStringLiteral(
            "The initialization value for the random number generator is too large (max: 4.294.967.295)!");
        QTest::newRow("letter") << QString() << QStringLiteral("x") << invalid;
        QTest::newRow("letter after digits") << QStringLiteral("12") << QStringLiteral("b") << invalid;
        QTest::newRow("zero") << QString() << QStringLiteral("0") << invalid;
        QTest::newRow("blank") << QStringLiteral("3") << QStringLiteral(" ") << invalid;
        QTest::newRow("above 32 bits") << QStringLiteral("429496729") << QStringLiteral("6") << tooLarge;
        QTest::newRow("eleven characters") << QStringLiteral("0000000001") << QStringLiteral("2") << tooLarge;
    }
    void refusedSeedTextLeavesTheData()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, last);
        QFETCH(QString, message);
        QLineEdit* field = combo("CB_INITVALUE")->lineEdit();
        QTest::keyClicks(field, prefix);
        m_messages.clear();
        const auto before = m_run->animationData;
        const std::uint32_t seedBefore = m_run->seed;
        QTest::keyClicks(field, last);
        QCOMPARE(m_messages.size(), std::size_t{1});
        QCOMPARE(m_messages[0].text, message);
        QCOMPARE(m_messages[0].caption, QStringLiteral("Error"));
        QCOMPARE(m_messages[0].icon, platform::MessageIcon::Error);
        QCOMPARE(m_run->animationData, before);
        QCOMPARE(m_run->seed, seedBefore);
        QCOMPARE(field->text(), prefix + last);
    }

    void refusedSeedThen128ElementsShowsEightValuesAndZeros()
    {
        const auto eight = m_run->animationData;
        QTest::keyClicks(combo("CB_INITVALUE")->lineEdit(), QStringLiteral("a"));
        combo("CB_ELEMENTS")->setCurrentIndex(kElements128);
        QCOMPARE(m_messages.size(), std::size_t{2});
        QCOMPARE(m_run->elementCount, 128u);
        QCOMPARE(m_run->animationData, eight);
        QVERIFY(std::all_of(m_run->animationData.begin() + 8, m_run->animationData.end(),
                            [](std::uint32_t v) { return v == 0; }));
        verifyDisplayShowsData(128);
    }

    void runDisablesSettingsAndCancelEndsALongPauseAtOnce()
    {
        combo("CB_DELAY")->setCurrentIndex(kDelay20000);
        combo("CB_DELAYPOS")->setCurrentIndex(1);
        QTest::mouseClick(button("B_START"), Qt::LeftButton);
        QVERIFY(m_run->running);
        // The first comparison's pause: both compared columns in red.
        QTRY_VERIFY_WITH_TIMEOUT(test::showsHighlight(display()->image()), kRunTimeoutMs);

        QCOMPARE(button("B_START")->text(), QStringLiteral("&Cancel"));
        QCOMPARE(statusPart(0), QStringLiteral("Bubblesort"));
        for (const char* name : {"CB_ALGORITHM", "CB_ELEMENTS", "CB_DATA", "CB_INITVALUE", "B_GENERATE"}) {
            QVERIFY2(!widget(name)->isEnabled(), name);
        }
        for (const char* name : {"CB_DELAY", "CB_DELAYPOS", "B_OPTIONS", "B_START", "DISPLAY"}) {
            QVERIFY2(widget(name)->isEnabled(), name);
        }
        // Settings stay while running; Generate is ignored.
        const auto data = m_run->animationData;
        QTest::mouseClick(button("B_GENERATE"), Qt::LeftButton);
        QCOMPARE(m_run->animationData, data);

        // A language change during the run keeps the run's texts.
        setActiveLanguage(Language::German);
        m_page->applyTexts();
        QCOMPARE(button("B_START")->text(), QStringLiteral("A&bbrechen"));
        QCOMPARE(statusPart(0), QStringLiteral("Bubblesort"));
        QCOMPARE(combo("CB_DELAY")->currentIndex(), kDelay20000);
        QCOMPARE(combo("CB_DELAYPOS")->currentText(), QStringLiteral("nach jedem Vergleich"));
        setActiveLanguage(Language::English);
        m_page->applyTexts();

        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(button("B_START"), Qt::LeftButton);
        QVERIFY(clock.elapsed() < 5000);
        QVERIFY(!m_run->running);
        QCOMPARE(button("B_START")->text(), QStringLiteral("&Sort"));
        for (const char* name : {"CB_ALGORITHM", "CB_ELEMENTS", "CB_DATA", "CB_INITVALUE", "B_GENERATE"}) {
            QVERIFY2(widget(name)->isEnabled(), name);
        }
        QVERIFY(!test::showsHighlight(display()->image()));
        verifyDisplayShowsData(8);
        QVERIFY(m_messages.empty());

        // Idle again: the status bar is emptied by a language change.
        m_page->applyTexts();
        QCOMPARE(statusPart(0), QString());
    }

    void quicksortTwiceEndsWith42ComparisonsAnd21Exchanges()
    {
        if (algorithmEntry(kQuicksort).animatedVariant == nullptr) {
            QSKIP("Quicksort is not in the catalogue yet");
        }
        combo("CB_ALGORITHM")->setCurrentIndex(kQuicksort);
        for (int run = 0; run < 2; ++run) {
            QTest::mouseClick(button("B_START"), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(!m_run->running, kRunTimeoutMs);
            QVERIFY(std::is_sorted(m_run->animationData.begin(), m_run->animationData.begin() + 8));
        }
        QCOMPARE(statusPart(0), QStringLiteral("Quicksort"));
        QCOMPARE(statusPart(1), QStringLiteral("Comparisons: 42"));
        QCOMPARE(statusPart(2), QStringLiteral("Exchanges: 21"));
        QCOMPARE(button("B_START")->text(), QStringLiteral("&Sort"));
        verifyDisplayShowsData(8);
    }

    void failedAlgorithmIsReportedFromTheStatusBarName()
    {
        const ScopedAllocator noMemory(&failingAllocate);
        constexpr int kTwoWayMergesort = 7;
        combo("CB_ALGORITHM")->setCurrentIndex(kTwoWayMergesort);
        const std::vector<std::uint32_t> before = inUse(8);
        QTest::mouseClick(button("B_START"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!m_run->running, kRunTimeoutMs);
        QCOMPARE(m_messages.size(), std::size_t{1});
        QCOMPARE(m_messages[0].text, QStringLiteral("2-Way Mergesort: Insufficient memory available!"));
        QCOMPARE(m_messages[0].caption, QStringLiteral("Error"));
        QCOMPARE(m_messages[0].icon, platform::MessageIcon::Warning);
        QCOMPARE(inUse(8), before);
        QCOMPARE(statusPart(1), QStringLiteral("Comparisons: 0"));
        QCOMPARE(button("B_START")->text(), QStringLiteral("&Sort"));
    }

    void delayChangesDuringARunTakeEffectAtTheNextPause()
    {
        GatedClock clock(m_run->cancel);
        m_run->clock = &clock;
        combo("CB_DELAY")->setCurrentIndex(kDelay500);
        combo("CB_DELAYPOS")->setCurrentIndex(1);
        QTest::mouseClick(button("B_START"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(clock.sleeps().size(), std::size_t{1}, kRunTimeoutMs);
        QCOMPARE(clock.sleeps()[0], 500u);

        // The pause under way keeps its length; the next one uses the new delay.
        combo("CB_DELAY")->setCurrentIndex(kDelay20);
        QCOMPARE(m_run->delayMs.load(), 20u);
        clock.allowOne();
        QTRY_COMPARE_WITH_TIMEOUT(clock.sleeps().size(), std::size_t{2}, kRunTimeoutMs);
        QCOMPARE(clock.sleeps()[1], 20u);

        // Pausing after each exchange: Bubblesort's comparisons no longer pause.
        combo("CB_DELAYPOS")->setCurrentIndex(2);
        clock.allowAll();
        QTRY_VERIFY_WITH_TIMEOUT(!m_run->running, kRunTimeoutMs);
        const std::vector<std::uint32_t> sleeps = clock.sleeps();
        const auto exchanges = static_cast<std::size_t>(m_run->exchanges.load());
        QVERIFY(sleeps.size() >= 2 && sleeps.size() <= 2 + exchanges);
        QVERIFY(std::all_of(sleeps.begin() + 1, sleeps.end(), [](std::uint32_t ms) { return ms == 20; }));
        QVERIFY(std::is_sorted(m_run->animationData.begin(), m_run->animationData.begin() + 8));

        // Delay 0: no pause at all, whatever the position.
        combo("CB_DELAY")->setCurrentIndex(0);
        QTest::mouseClick(button("B_GENERATE"), Qt::LeftButton);
        QTest::mouseClick(button("B_START"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!m_run->running, kRunTimeoutMs);
        QCOMPARE(clock.sleeps().size(), sleeps.size());
        QCOMPARE(statusPart(1), QStringLiteral("Comparisons: %1").arg(m_run->comparisons.load()));
        m_page.reset();  // joins the worker before the clock goes
    }

    void optionsButtonOpensThePopupBelowItWithTheModeChecked()
    {
        QPushButton* options = button("B_OPTIONS");
        QMenu* menu = display()->menu();
        QPoint shownAt;
        bool linesChecked = false;
        QTimer::singleShot(0, this, [&] {
            QTRY_VERIFY(menu->isVisible());
            shownAt = menu->pos();
            linesChecked = menu->findChild<QAction*>(QStringLiteral("LINES"))->isChecked();
            QAction* points = menu->findChild<QAction*>(QStringLiteral("POINTS"));
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(points).center());
        });
        QTest::mouseClick(options, Qt::LeftButton);
        QCOMPARE(shownAt, options->mapToGlobal(QPoint(0, options->height())));
        QVERIFY(linesChecked);
        QCOMPARE(display()->mode(), DisplayMode::Points);
        const QString mismatch = test::strokeMismatch(display()->image(), DisplayMode::Points, 8, 0,
                                                      m_run->animationData[0]);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }

    void oneFontFitsEveryTextInBothLanguages()
    {
        const QString misfit =
            test::misfitInEitherLanguage(*m_page, "B_START",
                                         {"S_ALGORITHM", "S_DATA2", "S_INITVALUE", "S_ELEMENTS2", "S_DELAY", "B_GENERATE", "B_OPTIONS",
                                         "B_START", "CB_DATA", "CB_ELEMENTS", "CB_DELAYPOS", "CB_DELAY"});
        QVERIFY2(misfit.isEmpty(), qPrintable(misfit));
    }

    void languageChangeRewritesTextsAndKeepsSelections()
    {
        combo("CB_DATA")->setCurrentIndex(2);
        combo("CB_DELAYPOS")->setCurrentIndex(1);
        combo("CB_DELAY")->setCurrentIndex(kDelay500);
        combo("CB_ELEMENTS")->setCurrentIndex(3);
        const auto data = m_run->animationData;
        setActiveLanguage(Language::German);
        m_page->applyTexts();
        QCOMPARE(combo("CB_DATA")->currentText(), QStringLiteral("Absteigend sortiert"));
        QCOMPARE(combo("CB_DELAYPOS")->currentText(), QStringLiteral("nach jedem Vergleich"));
        QCOMPARE(combo("CB_DELAY")->currentText(), QStringLiteral("500 ms"));
        QCOMPARE(combo("CB_ELEMENTS")->currentText(), QStringLiteral("48"));
        QCOMPARE(label("S_ALGORITHM")->text(), QStringLiteral("Auszuführender Sortieralgorithmus:"));
        QCOMPARE(button("B_START")->text(), QStringLiteral("&Sortieren"));
        QCOMPARE(button("B_OPTIONS")->text(), QStringLiteral("&Optionen"));
        QCOMPARE(display()->menu()->findChild<QAction*>(QStringLiteral("POINTS"))->text(),
                 QStringLiteral("&Punkt-Darstellung"));
        // A refill is no change of settings: nothing regenerated, delays kept.
        QCOMPARE(m_run->animationData, data);
        QCOMPARE(m_run->delayMs.load(), 500u);
        QCOMPARE(m_run->presorting, Presorting::Descending);
    }

private:
    template <class T = QWidget>
    T* find(const char* name) const
    {
        return test::namedChild<T>(*m_page, name);
    }
    QWidget* widget(const char* name) const { return find<QWidget>(name); }
    QComboBox* combo(const char* name) const { return find<QComboBox>(name); }
    QPushButton* button(const char* name) const { return find<QPushButton>(name); }
    QLabel* label(const char* name) const { return find<QLabel>(name); }
    BarDisplay* display() const { return find<BarDisplay>("DISPLAY"); }
    QString statusPart(int part) const
    {
        return find<QLabel>(qPrintable(QStringLiteral("STATUS_PART%1").arg(part)))->text();
    }

    std::vector<std::uint32_t> inUse(std::uint32_t n) const
    {
        return {m_run->animationData.begin(), m_run->animationData.begin() + n};
    }
    bool isPermutation(std::uint32_t n) const
    {
        std::vector<std::uint32_t> values = inUse(n);
        std::sort(values.begin(), values.end());
        for (std::uint32_t v = 0; v < n; ++v) {
            if (values[v] != v) {
                return false;
            }
        }
        return true;
    }
    /// The display as a paint puts it on screen shows the first n elements.
    void verifyDisplayShowsData(std::uint32_t n) const
    {
        const QImage shown = display()->grab().toImage();
        for (std::uint32_t i = 0; i < n; ++i) {
            const QString mismatch =
                test::strokeMismatch(shown, display()->mode(), n, i, m_run->animationData[i]);
            QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        }
    }

    std::unique_ptr<RunState> m_run;
    std::unique_ptr<AnimationPage> m_page;
    std::vector<test::ShownMessage> m_messages;
};

}  // namespace velmora

QTEST_MAIN(velmora::TestAnimationPage)
#include "test_animation_page.moc"
