#include "platform/SecondTimer.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTest>

using namespace qmbbd;

class SecondTimerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each aim fires once, never before the wall clock has reached the second aimed at.
    void firesAtTheNextSecond()
    {
        const std::unique_ptr<SecondTimer> timer = makeSecondTimer();
        if (!timer)
            QSKIP("no wall-clock timer on this platform");
        for (int round = 0; round < 2; ++round) {
            QSignalSpy fired(timer.get(), &SecondTimer::timeout);
            const qint64 aimedInSecond = QDateTime::currentMSecsSinceEpoch() / 1000;
            QVERIFY(timer->aimAt(aimedInSecond + 1));
            QTRY_COMPARE_WITH_TIMEOUT(fired.count(), 1, 3000);
            QVERIFY(QDateTime::currentMSecsSinceEpoch() / 1000 > aimedInSecond);
        }
    }
};

QTEST_GUILESS_MAIN(SecondTimerTest)
#include "test_second_timer.moc"
