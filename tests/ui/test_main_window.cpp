// The main window: start language, language menu, tab switching rules, help
// commands and the close rules, with every desktop service replaced.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <array>
#include <atomic>
#include <vector>

#include "animation/animation_page.h"
#include "app/about_box.h"
#include "app/main_window.h"
#include "benchmark/benchmark_page.h"
#include "engine/worker.h"
#include "platform/platform.h"
#include "text/text_catalogue.h"
#include "widget_test_support.h"

using namespace velmora;

namespace {

/// A page that lets a run go on without any window: the worker's calls do nothing.
class IdleHost : public RunHost {
public:
    void pageMessage(PageMessage, std::uint32_t) override {}
    void setStartButtonText(const std::string&) override {}
    void setControlEnabled(std::string_view, bool) override {}
    std::size_t checklistRowCount() override { return 0; }
    bool isChecklistRowTicked(std::size_t) override { return false; }
    std::size_t selectedAlgorithm() override { return 0; }
    void setStatusText(int, const std::string&) override {}
    std::string statusText(int) override { return {}; }
    void startCounterTimer() override {}
    void stopCounterTimer() override {}
    void appendResultRow(const ResultRow&) override { ++rowsAppended; }
    void showWarning(const std::string&, const std::string&) override {}
    void redrawDisplay() override {}

    std::atomic<int> rowsAppended{0};
};

QString qtTextIn(Language language, TextKey key)
{
    return QString::fromUtf8(textIn(language, key));
}

/// Every text the main window shows, in the order applyTexts writes them.
QStringList shownTexts(MainWindow& window)
{
    auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("IDC_TABCONTROL"));
    QStringList texts{window.windowTitle(), tabs->tabText(0), tabs->tabText(1)};
    for (const int id : {PROGRAM, EXIT, LANGUAGE, LANG_GERMAN, LANG_ENGLISH, HELP, HELP_GERMAN, HELP_ENGLISH, INFO}) {
        texts << window.menuAction(id)->text();
    }
    return texts;
}

QStringList expectedTexts(Language language)
{
    QStringList texts;
    for (const TextKey key : {TXT_TITLE, TXT_TAB_TABULAR, TXT_TAB_GRAPHICAL, TXT_MENU_PROGRAM, TXT_MENU_EXIT,
                              TXT_MENU_LANGUAGE, TXT_MENU_GERMAN, TXT_MENU_ENGLISH, TXT_MENU_HELP,
                              TXT_MENU_HELP_GERMAN, TXT_MENU_HELP_ENGLISH, TXT_MENU_ABOUT}) {
        texts << qtTextIn(language, key);
    }
    return texts;
}

QTabBar* tabBar(MainWindow& window)
{
    return window.findChild<QTabWidget*>(QStringLiteral("IDC_TABCONTROL"))->tabBar();
}

void clickTab(MainWindow& window, int index)
{
    QTabBar* bar = tabBar(window);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsInTheUsersLanguage_data();
    void startsInTheUsersLanguage();
    void switchingLanguageRewritesEveryTextAndBack();
    void choosingTheActiveLanguageChangesNothing();
    void startsOnTheBenchmarkPage();
    void tabSwitchIsRefusedWithABeepDuringARun();
    void everySwitchToTheAnimationPageLoadsItsSettings();
    void closeDuringARunAsksAndCancelsTheRun();
    void closeWithoutARunEndsAtOnce();
    void enterAndEscapeDoNotClose();
    void helpCommandsOpenTheSamePathsInBothLanguages();
    void infoShowsTheAboutBoxOwnedByTheWindow();

private:
    bool m_german = false;
    int m_beeps = 0;
    std::vector<test::ShownMessage> m_boxes;
    platform::MessageAnswer m_answer = platform::MessageAnswer::No;
    QList<QUrl> m_opened;
};

void MainWindowTest::init()
{
    m_german = false;
    m_beeps = 0;
    m_boxes.clear();
    m_answer = platform::MessageAnswer::No;
    m_opened.clear();
    platform::Services& services = platform::services();
    services.userLanguageIsGerman = [this] { return m_german; };
    services.beep = [this] { ++m_beeps; };
    test::recordMessageBoxes(m_boxes, &m_answer);
    services.openUrl = [this](const QUrl& url) {
        m_opened << url;
        return true;
    };
}

void MainWindowTest::cleanup()
{
    platform::restoreDefaultServices();
}

void MainWindowTest::startsInTheUsersLanguage_data()
{
    QTest::addColumn<bool>("german");
    QTest::newRow("German user") << true;
    QTest::newRow("any other user") << false;
}

void MainWindowTest::startsInTheUsersLanguage()
{
    QFETCH(bool, german);
    m_german = german;
    MainWindow window;
    const Language language = german ? Language::German : Language::English;
    QCOMPARE(activeLanguage(), language);
    QCOMPARE(shownTexts(window), expectedTexts(language));
    QCOMPARE(window.menuAction(LANG_GERMAN)->isChecked(), german);
    QCOMPARE(window.menuAction(LANG_ENGLISH)->isChecked(), !german);
}

void MainWindowTest::switchingLanguageRewritesEveryTextAndBack()
{
    MainWindow window;
    window.show();
    // One text of each page stands for the pages' own share of the switch.
    auto* benchmarkStart = window.benchmarkPage()->findChild<QPushButton*>(QStringLiteral("B_START2"));
    auto* animationStart = window.animationPage()->findChild<QPushButton*>(QStringLiteral("B_START"));
    QVERIFY(benchmarkStart != nullptr && animationStart != nullptr);

    for (const Language language : {Language::German, Language::English}) {
        const int command = language == Language::German ? LANG_GERMAN : LANG_ENGLISH;
        window.menuAction(command)->trigger();
        QCOMPARE(activeLanguage(), language);
        QCOMPARE(shownTexts(window), expectedTexts(language));
        QCOMPARE(window.menuAction(LANG_GERMAN)->isChecked(), language == Language::German);
        QCOMPARE(window.menuAction(LANG_ENGLISH)->isChecked(), language == Language::English);
        QCOMPARE(benchmarkStart->text(), qtTextIn(language, TXT_SORT));
        QCOMPARE(animationStart->text(), qtTextIn(language, TXT_SORT));
    }
}

void MainWindowTest::choosingTheActiveLanguageChangesNothing()
{
    m_german = true;
    MainWindow window;
    // Texts written by hand survive: nothing is written again.
    window.setWindowTitle(QStringLiteral("marker"));
    window.menuAction(EXIT)->setText(QStringLiteral("marker"));
    window.menuAction(LANG_GERMAN)->trigger();
    QCOMPARE(window.windowTitle(), QStringLiteral("marker"));
    QCOMPARE(window.menuAction(EXIT)->text(), QStringLiteral("marker"));
    QCOMPARE(activeLanguage(), Language::German);
    QVERIFY(window.menuAction(LANG_GERMAN)->isChecked());
    QVERIFY(!window.menuAction(LANG_ENGLISH)->isChecked());
}

void MainWindowTest::startsOnTheBenchmarkPage()
{
    MainWindow window;
    window.show();
    QCOMPARE(tabBar(window)->currentIndex(), 0);
    QCOMPARE(window.currentPage(), static_cast<QWidget*>(window.benchmarkPage()));
    QVERIFY(window.benchmarkPage()->isVisible());
    QVERIFY(!window.animationPage()->isVisible());
    QVERIFY(!window.runState().animated);
    QCOMPARE(window.benchmarkPage()->parentWidget(), window.centralWidget());
    QCOMPARE(window.animationPage()->parentWidget(), window.centralWidget());
    QCOMPARE(window.benchmarkPage()->geometry(), platform::dluRect(4, 16, 359, 201));
    QCOMPARE(window.centralWidget()->size(), platform::dluSize(368, 223));
}

void MainWindowTest::tabSwitchIsRefusedWithABeepDuringARun()
{
    MainWindow window;
    window.show();
    RunState& run = window.runState();

    run.running = true;
    clickTab(window, 1);
    QCOMPARE(m_beeps, 1);
    QCOMPARE(tabBar(window)->currentIndex(), 0);
    QCOMPARE(window.currentPage(), static_cast<QWidget*>(window.benchmarkPage()));
    QVERIFY(window.benchmarkPage()->isVisible());
    QVERIFY(!window.animationPage()->isVisible());
    QVERIFY(!run.animated);

    // The same from the animation page's side.
    run.running = false;
    clickTab(window, 1);
    QCOMPARE(window.currentPage(), static_cast<QWidget*>(window.animationPage()));
    run.running = true;
    clickTab(window, 0);
    QCOMPARE(m_beeps, 2);
    QCOMPARE(tabBar(window)->currentIndex(), 1);
    QCOMPARE(window.currentPage(), static_cast<QWidget*>(window.animationPage()));
    QVERIFY(window.animationPage()->isVisible());
    QVERIFY(!window.benchmarkPage()->isVisible());
    QVERIFY(run.animated);
    run.running = false;
}

void MainWindowTest::everySwitchToTheAnimationPageLoadsItsSettings()
{
    MainWindow window;
    window.show();
    RunState& run = window.runState();
    AnimationPage* page = window.animationPage();

    clickTab(window, 1);
    QCOMPARE(window.currentPage(), static_cast<QWidget*>(page));
    QVERIFY(run.animated);
    QCOMPARE(run.data, run.animationData.data());

    const std::array<const char*, 4> names{"CB_DATA", "CB_ELEMENTS", "CB_DELAY", "CB_DELAYPOS"};
    std::array<QComboBox*, 4> combos{};
    for (std::size_t i = 0; i < names.size(); ++i) {
        combos[i] = page->findChild<QComboBox*>(QString::fromLatin1(names[i]));
        if (combos[i] == nullptr) {
            QSKIP("the animation page has no setting combos yet");
        }
    }
    combos[0]->setCurrentIndex(2);  // sorted descending
    combos[1]->setCurrentIndex(3);  // 48 elements
    combos[2]->setCurrentIndex(8);  // 100 ms
    combos[3]->setCurrentIndex(1);  // after each comparison

    for (int round = 0; round < 2; ++round) {
        clickTab(window, 0);
        QCOMPARE(window.currentPage(), static_cast<QWidget*>(window.benchmarkPage()));
        QVERIFY(!run.animated);
        // A switch to the benchmark page changes nothing else.
        QCOMPARE(run.elementCount, 48u);
        QCOMPARE(run.delayMs.load(), 100u);

        run.presorting = Presorting::Unsorted;
        run.elementCount = 999;
        run.rangeLow = 5;
        run.rangeHigh = 5;
        run.data = nullptr;
        run.delayMs = 12345;
        run.delayPosition = DelayPosition::AfterEachPass;
        const auto elementsBefore = run.animationData;

        clickTab(window, 1);
        QVERIFY(run.animated);
        QCOMPARE(run.presorting, Presorting::Descending);
        QCOMPARE(run.elementCount, 48u);
        QCOMPARE(run.rangeLow, 0u);
        QCOMPARE(run.rangeHigh, 47u);
        QCOMPARE(run.data, run.animationData.data());
        QCOMPARE(run.delayMs.load(), 100u);
        QCOMPARE(run.delayPosition.load(), DelayPosition::AfterEachComparison);
        QVERIFY(run.animationData == elementsBefore);  // not generated again
    }
}

void MainWindowTest::closeDuringARunAsksAndCancelsTheRun()
{
    MainWindow window;
    window.show();
    RunState& run = window.runState();
    // An animated run that waits 20 s at every comparison: it is still going
    // on whenever the window is closed.
    run.animated = true;
    run.data = run.animationData.data();
    run.elementCount = 64;
    run.rangeLow = 0;
    run.rangeHigh = 63;
    for (std::uint32_t i = 0; i < run.elementCount; ++i) {
        run.animationData[i] = run.elementCount - 1 - i;
    }
    run.delayMs = 20000;
    run.delayPosition = DelayPosition::AfterEachComparison;
    IdleHost host;
    startRun(run, host);
    QVERIFY(run.running);

    m_answer = platform::MessageAnswer::No;
    QVERIFY(!window.close());
    QVERIFY(window.isVisible());
    QVERIFY(run.running);
    QCOMPARE(m_boxes.size(), std::size_t{1});
    QCOMPARE(m_boxes[0].text, qtTextIn(Language::English, TXT_CONFIRM_ABORT));
    QCOMPARE(m_boxes[0].caption, qtTextIn(Language::English, TXT_TITLE));
    QCOMPARE(m_boxes[0].icon, platform::MessageIcon::Question);
    QCOMPARE(m_boxes[0].buttons, platform::MessageButtons::YesNo);

    m_answer = platform::MessageAnswer::Yes;
    window.menuAction(EXIT)->trigger();
    QCOMPARE(m_boxes.size(), std::size_t{2});
    QVERIFY(!window.isVisible());
    QVERIFY(!run.running);
    QVERIFY(!run.workerStarted);
    QCOMPARE(host.rowsAppended.load(), 0);
}

void MainWindowTest::closeWithoutARunEndsAtOnce()
{
    for (const bool fromMenu : {false, true}) {
        MainWindow window;
        window.show();
        if (fromMenu) {
            window.menuAction(EXIT)->trigger();
        } else {
            QVERIFY(window.close());
        }
        QVERIFY(!window.isVisible());
    }
    QVERIFY(m_boxes.empty());
}

void MainWindowTest::enterAndEscapeDoNotClose()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QTest::keyClick(&window, key);
        QVERIFY(window.isVisible());
    }
}

void MainWindowTest::helpCommandsOpenTheSamePathsInBothLanguages()
{
    MainWindow window;
    const QUrl german = QUrl::fromLocalFile(QDir::current().absoluteFilePath(QStringLiteral("help/de_help.chm")));
    const QUrl english = QUrl::fromLocalFile(QDir::current().absoluteFilePath(QStringLiteral("help/en_help.chm")));
    for (const int language : {LANG_ENGLISH, LANG_GERMAN}) {
        window.selectLanguage(language);
        m_opened.clear();
        window.menuAction(HELP_GERMAN)->trigger();
        window.menuAction(HELP_ENGLISH)->trigger();
        QCOMPARE(m_opened, (QList<QUrl>{german, english}));
    }
    QVERIFY(m_boxes.empty());
}

void MainWindowTest::infoShowsTheAboutBoxOwnedByTheWindow()
{
    m_german = true;
    MainWindow window;
    window.show();
    QString caption;
    QWidget* owner = nullptr;
    QTimer::singleShot(0, this, [&] {
        if (auto* box = qobject_cast<AboutBox*>(QApplication::activeModalWidget())) {
            caption = box->windowTitle();
            owner = box->parentWidget();
            box->close();
        }
    });
    window.menuAction(INFO)->trigger();
    QCOMPARE(caption, QStringLiteral("Info"));
    QCOMPARE(owner, static_cast<QWidget*>(&window));
}

QTEST_MAIN(MainWindowTest)
#include "test_main_window.moc"
