#include "platform/TimeSource.h"
#include "platform/time/LocalClock.h"

#include <QTest>

using namespace qmbbd;

namespace {

// A clock in UTC milliseconds whose zone offset changes at a given moment; it counts the offset asks.
class SteppingSource final : public TimeSource
{
public:
    qint64 msecs = 0;
    qint64 changeAt = 0;
    int offsetBefore = 0;
    int offsetAfter = 0;
    mutable int offsetAsks = 0;
    QDateTime now() const override { return QDateTime::fromMSecsSinceEpoch(msecs); }
    qint64 msecsSinceEpoch() const override { return msecs; }
    int offsetFromUtc(qint64 at) const override
    {
        ++offsetAsks;
        return at < changeAt ? offsetBefore : offsetAfter;
    }
};

// 2026-03-29 01:00:00 UTC, when central Europe moves from +1 h to +2 h.
constexpr qint64 springForward = 1774746000000;

} // namespace

class TestLocalClock : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void readsWholeSeconds_data()
    {
        QTest::addColumn<qint64>("msecs");
        QTest::addColumn<qint64>("second");
        QTest::addColumn<int>("secondOfDay");
        QTest::addColumn<int>("toNext");
        QTest::newRow("a quarter past")
            << springForward - 3600000 + 250 << springForward / 1000 - 3600 << 3600 << 750;
        QTest::newRow("on the boundary") << springForward - 1000 << springForward / 1000 - 1 << 7199 << 1000;
        QTest::newRow("a hair before the next")
            << springForward + 999 << springForward / 1000 << 3 * 3600 << 1;
        QTest::newRow("before 1970") << qint64(-1) << qint64(-1) << 86399 + 3600 - 86400 << 1;
    }

    void readsWholeSeconds()
    {
        QFETCH(qint64, msecs);
        QFETCH(qint64, second);
        QFETCH(int, secondOfDay);
        QFETCH(int, toNext);
        SteppingSource source;
        source.changeAt = springForward;
        source.offsetBefore = 3600;
        source.offsetAfter = 7200;
        source.msecs = msecs;
        const LocalClock::Reading reading = LocalClock(source).read();
        QCOMPARE(reading.utcMsecs, msecs);
        QCOMPARE(reading.utcSecond, second);
        QCOMPARE(reading.localSecondOfDay, secondOfDay);
        QCOMPARE(reading.msecsToNextSecond, toNext);
    }

    // The offset is asked for once per UTC minute, so a daylight-saving change shows at its own second,
    // and a step of the wall clock to another minute is seen at the next reading.
    void asksForTheOffsetOncePerMinute()
    {
        SteppingSource source;
        source.changeAt = springForward;
        source.offsetBefore = 3600;
        source.offsetAfter = 7200;
        LocalClock clock(source);
        QList<int> hours;
        for (qint64 s = -3; s <= 2; ++s) {
            source.msecs = springForward + s * 1000 + 400;
            hours.append(clock.read().localSecondOfDay / 3600);
        }
        QCOMPARE(hours, (QList<int>{1, 1, 1, 3, 3, 3}));
        QCOMPARE(source.offsetAsks, 2);

        source.msecs += 1000; // the same minute: the offset is known
        clock.read();
        QCOMPARE(source.offsetAsks, 2);
        source.msecs -= 3600 * 1000; // the wall clock set back an hour
        QCOMPARE(clock.read().localSecondOfDay / 3600, 1);
        QCOMPARE(source.offsetAsks, 3);
    }
};

QTEST_GUILESS_MAIN(TestLocalClock)
#include "test_localclock.moc"
