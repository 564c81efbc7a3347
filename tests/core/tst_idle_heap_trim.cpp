// Freed heap memory goes back to the system once the window has drawn nothing for a moment:
// once per quiet spell, never while frames keep coming, and a program at rest is not woken.
#include "core/services/idle_heap_trim.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTest>

#include <chrono>

using namespace std::chrono_literals;

class TestIdleHeapTrim : public QObject
{
    Q_OBJECT

private slots:
    void onceAfterQuiet()
    {
        int trims = 0;
        velmora::IdleHeapTrim trim(nullptr, 100ms, [&trims] { ++trims; });
        QVERIFY(!trim.waiting());
        for (int i = 0; i < 5; ++i)
            trim.noteFrame();
        QTRY_COMPARE_WITH_TIMEOUT(trims, 1, 10000);
        QCOMPARE(trim.trims(), 1);
        // At rest nothing is pending: no timer wakes the program again.
        QVERIFY(!trim.waiting());
        // The next frames start the next quiet spell.
        trim.noteFrame();
        QTRY_COMPARE_WITH_TIMEOUT(trims, 2, 10000);
        QVERIFY(!trim.waiting());
    }

    void notWhileDrawing()
    {
        int trims = 0;
        // A quiet time far longer than the gaps between frames, even on a busy machine.
        velmora::IdleHeapTrim trim(nullptr, 1500ms, [&trims] { ++trims; });
        // Frames every 20 ms for well over one quiet time's first wait, as an animation
        // draws them: the wait that ends while they come starts again.
        QElapsedTimer clock;
        clock.start();
        trim.noteFrame();
        QTRY_VERIFY(trim.waiting());
        while (clock.elapsed() < 2000) {
            QTest::qWait(20);
            trim.noteFrame();
            QCOMPARE(trims, 0);
        }
        QTRY_COMPARE_WITH_TIMEOUT(trims, 1, 20000);
    }

    // The render thread reports the frames.
    void framesFromAnotherThread()
    {
        int trims = 0;
        velmora::IdleHeapTrim trim(nullptr, 100ms, [&trims] { ++trims; });
        QThread *render = QThread::create([&trim] {
            for (int i = 0; i < 50; ++i)
                trim.noteFrame();
        });
        render->start();
        QVERIFY(render->wait(10000));
        delete render;
        QTRY_COMPARE_WITH_TIMEOUT(trims, 1, 10000);
        QVERIFY(!trim.waiting());
    }

    void realTrimRuns()
    {
        // The C library's own trim, as the program uses it.
        velmora::IdleHeapTrim trim(nullptr, 50ms);
        trim.noteFrame();
        QTRY_COMPARE_WITH_TIMEOUT(trim.trims(), 1, 10000);
    }
};

QTEST_GUILESS_MAIN(TestIdleHeapTrim)
#include "tst_idle_heap_trim.moc"
