// The platform layer: dialog units and the worker's synchronous calls onto
// the UI thread, including a cancel that overtakes a call still queued.

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/run_control.h"
#include "platform/platform.h"

using namespace velmora;

class PlatformTest : public QObject {
    Q_OBJECT

private slots:
    void dialogUnitsConvert_data();
    void dialogUnitsConvert();
    void callFromTheUiThreadRunsAtOnce();
    void callFromAWorkerRunsOnTheUiThreadAndWaits();
    void cancelReleasesTheWorkerAndDropsTheQueuedCall();
    void callAfterCancelThrowsWithoutPosting();
};

void PlatformTest::dialogUnitsConvert_data()
{
    QTest::addColumn<QSize>("units");
    QTest::addColumn<QSize>("pixels");
    QTest::newRow("main window") << QSize(368, 223) << QSize(552, 362);
    QTest::newRow("page") << QSize(359, 201) << QSize(539, 327);
    QTest::newRow("page origin") << QSize(4, 16) << QSize(6, 26);
    QTest::newRow("display") << QSize(352, 98) << QSize(528, 159);
}

void PlatformTest::dialogUnitsConvert()
{
    QFETCH(QSize, units);
    QFETCH(QSize, pixels);
    QCOMPARE(platform::dluSize(units.width(), units.height()), pixels);
}

void PlatformTest::callFromTheUiThreadRunsAtOnce()
{
    QObject context;
    CancelToken cancel;
    bool ran = false;
    platform::callOnUi(&context, cancel, [&] { ran = true; });
    QVERIFY(ran);
}

void PlatformTest::callFromAWorkerRunsOnTheUiThreadAndWaits()
{
    QObject context;
    CancelToken cancel;
    QThread* ranOn = nullptr;
    int answer = 0;
    int seenByWorker = 0;
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        platform::callOnUi(&context, cancel, [&] {
            ranOn = QThread::currentThread();
            answer = 42;
        });
        seenByWorker = answer;
        returned = true;
    });
    QTRY_VERIFY(returned.load());
    worker.join();
    QCOMPARE(ranOn, QThread::currentThread());
    QCOMPARE(seenByWorker, 42);
}

void PlatformTest::cancelReleasesTheWorkerAndDropsTheQueuedCall()
{
    QObject context;
    CancelToken cancel;
    bool ran = false;
    std::atomic<bool> aborted{false};
    std::thread worker([&] {
        try {
            platform::callOnUi(&context, cancel, [&] { ran = true; });
        } catch (const RunAborted&) {
            aborted = true;
        }
    });
    // The UI thread serves no events here, so the call stays queued; give the
    // worker time to post it and start waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    cancel.request();
    worker.join();
    QVERIFY(aborted.load());
    QCoreApplication::processEvents();
    QVERIFY(!ran);
}

void PlatformTest::callAfterCancelThrowsWithoutPosting()
{
    QObject context;
    CancelToken cancel;
    cancel.request();
    bool ran = false;
    bool aborted = false;
    std::thread worker([&] {
        try {
            platform::callOnUi(&context, cancel, [&] { ran = true; });
        } catch (const RunAborted&) {
            aborted = true;
        }
    });
    worker.join();
    QCoreApplication::processEvents();
    QVERIFY(aborted);
    QVERIFY(!ran);
}

QTEST_MAIN(PlatformTest)
#include "test_platform.moc"
