// The clock window's tick and alarms while the wall clock is set back or forward, or repeats an hour.
#include "clock/ClockWindow.h"
#include "platform/SecondTimer.h"
#include "support/Fakes.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTimeZone>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <functional>
#include <limits>
#include <utility>

using namespace qmbbd;
using namespace qmbbd::test;

namespace {

class FakeSecondTimer;

// 2026-12-15 12:00:00 UTC.
constexpr qint64 noonMsecs = 1797336000000;

// A wall clock in UTC milliseconds that the test moves: passing time, or setting the clock as a user or
// NTP would. A setting can be made to happen right after a given read, inside a tick.
class SteppingClock final : public TimeSource
{
  public:
    mutable qint64 msecs = noonMsecs;
    // The zone's offset at a moment; UTC unless a test gives one.
    std::function<int(qint64)> offset = [](qint64) { return 0; };
    bool withTimer = true;
    // Milliseconds passed since the start, and at the last setting.
    qint64 elapsed = 0;
    mutable qint64 setAt = std::numeric_limits<qint64>::min() / 2;

    QDateTime now() const override { return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch(), QTimeZone::utc()); }
    qint64 msecsSinceEpoch() const override
    {
        const qint64 read = msecs;
        if (m_readsToSet > 0 && --m_readsToSet == 0)
            set(msecs + m_step);
        return read;
    }
    int offsetFromUtc(qint64 at) const override { return offset(at); }
    std::unique_ptr<SecondTimer> makeTimer() const override;

    // The clock set by `step` milliseconds right after the `reads`-th read from now.
    void setAfterRead(int reads, qint64 step)
    {
        m_readsToSet = reads;
        m_step = step;
    }
    void set(qint64 to) const;
    void pass(qint64 msecsPassed);
    qint64 second() const { return msecs / 1000; }
    FakeSecondTimer* timer() const { return m_timer; }

  private:
    mutable int m_readsToSet = 0;
    qint64 m_step = 0;
    mutable FakeSecondTimer* m_timer = nullptr;
};

// The Linux timer as the kernel runs it (a timerfd aimed at an absolute time, cancelled when the clock is
// set): it wakes once the clock reaches the second aimed at, or when the clock is set once it has been
// aimed; aiming again clears a wake-up not yet delivered.
class FakeSecondTimer final : public SecondTimer
{
  public:
    explicit FakeSecondTimer(const SteppingClock& clock) : m_clock(clock) {}
    bool aimAt(qint64 second) override
    {
        m_aim = second;
        m_aimed = true;
        m_due = m_clock.second() >= second;
        return true;
    }
    void clockSet() { m_due = m_due || m_aimed; }
    void timePassed() { m_due = m_due || (m_aimed && m_clock.second() >= m_aim); }
    // Milliseconds until it wakes: 0 when a wake-up waits, far on when it is aimed at nothing.
    qint64 msecsToWake() const
    {
        if (m_due)
            return 0;
        return m_aimed ? m_aim * 1000 - m_clock.msecs : std::numeric_limits<qint64>::max();
    }
    void deliver()
    {
        m_due = false;
        Q_EMIT timeout();
    }

  private:
    const SteppingClock& m_clock;
    qint64 m_aim = 0;
    // Stays set after the second passes: the kernel keeps cancelling the timer on a setting until it is
    // aimed without that request.
    bool m_aimed = false;
    bool m_due = false;
};

std::unique_ptr<SecondTimer> SteppingClock::makeTimer() const
{
    if (!withTimer)
        return nullptr;
    auto timer = std::make_unique<FakeSecondTimer>(*this);
    m_timer = timer.get();
    return timer;
}

void SteppingClock::set(qint64 to) const
{
    msecs = to;
    setAt = elapsed;
    if (m_timer)
        m_timer->clockSet();
}

void SteppingClock::pass(qint64 msecsPassed)
{
    msecs += msecsPassed;
    elapsed += msecsPassed;
    if (m_timer)
        m_timer->timePassed();
}

// The clock window on the stepping clock. Nothing runs the event loop: wake() hands the window each
// wake-up it would get, with the clock moved on to it.
struct Rig
{
    explicit Rig(bool platformTimer)
    {
        clock.withTimer = platformTimer;
        window = std::make_unique<ClockWindow>(Services{fakes.store, clock, fakes.launcher, fakes.windows, fakes.sound});
        timer = window->findChild<QTimer*>(QStringLiteral("CLOCK_TIMER"));
    }

    // Slot n armed at `time`, running the command "alarm n"; before start().
    void arm(int n, const QString& time)
    {
        auto& values = fakes.store.values;
        values.insert(QStringLiteral("ENABLE_ALARMS_TICKBOX"), QStringLiteral("1"));
        values.insert(QStringLiteral("ALARM_%1_TICKBOX").arg(n), QStringLiteral("1"));
        values.insert(QStringLiteral("ALARM_%1_TIME_TEXTBOX").arg(n), time);
        values.insert(QStringLiteral("ALARM_%1_RUN_COMMAND_TICKBOX").arg(n), QStringLiteral("1"));
        values.insert(QStringLiteral("ALARM_%1_RUN_COMMAND_TEXTBOX").arg(n),
                      QStringLiteral("alarm %1").arg(n));
    }

    void start(qint64 msecs)
    {
        clock.msecs = msecs;
        window->load();
    }

    // The next wake-up: the Qt timer's or the platform timer's, whichever comes first. Fails when it is
    // more than a second away, or when a second after a setting the label is not showing the clock's second.
    void wake()
    {
        FakeSecondTimer* platform = clock.timer();
        const qint64 never = std::numeric_limits<qint64>::max();
        const qint64 platformWait = platform ? platform->msecsToWake() : never;
        const qint64 qtWait = timer->isActive() ? timer->interval() : never;
        const qint64 wait = std::min(platformWait, qtWait);
        QVERIFY2(
            wait <= 1000,
            qPrintable(
                QStringLiteral("the next tick is %1 s away at %2").arg(double(wait) / 1000).arg(label())));
        clock.pass(wait);
        if (qtWait <= platformWait) {
            timer->stop();
            window->showTime();
        } else {
            platform->deliver();
        }
        if (clock.elapsed - clock.setAt >= 1000 && !(timer->isActive() && timer->interval() == 0))
            QCOMPARE(label(), clockText());
    }

    // The clock's local time as the label shows it under the C locale.
    QString clockText() const
    {
        const qint64 local = clock.second() + clock.offset(clock.msecs);
        const int secondOfDay = int((local % 86400 + 86400) % 86400);
        return QTime::fromMSecsSinceStartOfDay(secondOfDay * 1000).toString(QStringLiteral("HH:mm:ss"));
    }

    // Wakes until the clock reaches `msecs` and at least `after` milliseconds have passed.
    void runUntil(qint64 msecs, qint64 after = 0)
    {
        const qint64 until = clock.elapsed + after;
        while (!QTest::currentTestFailed() && (clock.msecs < msecs || clock.elapsed < until))
            wake();
    }

    QString label() const { return window->timeLabel()->text(); }
    int starts(int n) const
    {
        const QString line = QStringLiteral("alarm %1").arg(n);
        return int(std::count_if(fakes.launcher.starts.cbegin(), fakes.launcher.starts.cend(),
                                 [&line](const FakeLauncher::Start& s) { return s.commandLine == line; }));
    }

    FakeServices fakes;
    SteppingClock clock;
    std::unique_ptr<ClockWindow> window;
    QTimer* timer = nullptr;
};

// The system's clock, seen `ahead` milliseconds ahead until its first read: the wall clock set back by that
// much right after the tick's read, on the platform's own timer.
class SetBackSystemClock final : public TimeSource
{
  public:
    mutable qint64 ahead = 0;
    QDateTime now() const override { return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch()); }
    qint64 msecsSinceEpoch() const override
    {
        return QDateTime::currentMSecsSinceEpoch() + std::exchange(ahead, 0);
    }
    std::unique_ptr<SecondTimer> makeTimer() const override { return makeSecondTimer(); }
};

} // namespace

class TestClockSteps : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void init() { QLocale::setDefault(QLocale::c()); }

    void clockSet_data()
    {
        QTest::addColumn<bool>("platformTimer");
        QTest::addColumn<int>("afterRead");
        QTest::addColumn<qint64>("step");
        const QList<QPair<const char*, bool>> timers{{"platform timer", true}, {"Qt timer", false}};
        // 0: right after a tick, 1: between a tick's read and its aim, 2: after the aim.
        const QList<QPair<const char*, int>> points{
            {"after a tick", 0}, {"after the read", 1}, {"after the aim", 2}};
        const QList<QPair<const char*, qint64>> steps{
            {"back 1 s", -1000}, {"back 59 s", -59000}, {"back 1 h", -3600000}, {"forward 30 s", 30000}};
        for (const auto& [timerName, platformTimer] : timers) {
            for (const auto& [pointName, afterRead] : points) {
                for (const auto& [stepName, step] : steps) {
                    QTest::addRow("%s, %s, %s", timerName, stepName, pointName)
                        << platformTimer << afterRead << step;
                }
            }
        }
    }

    // The clock set while it runs: the label shows the new time within a second and goes on every second;
    // the alarm of a second shown again does not fire again, the one of a second skipped fires late.
    void clockSet()
    {
        QFETCH(bool, platformTimer);
        QFETCH(int, afterRead);
        QFETCH(qint64, step);
        Rig rig(platformTimer);
        rig.arm(1, QStringLiteral("12:00:02"));
        rig.arm(2, QStringLiteral("12:00:20"));
        rig.start(noonMsecs + 400);
        rig.runUntil(noonMsecs + 2000);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(rig.label(), QStringLiteral("12:00:02"));
        QCOMPARE(rig.starts(1), 1);

        if (afterRead == 0)
            rig.clock.set(rig.clock.msecs + step);
        else
            rig.clock.setAfterRead(afterRead, step);
        rig.runUntil(noonMsecs + 25000, 3000);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(rig.starts(1), 1);
        QCOMPARE(rig.starts(2), 1);
    }

    void repeatedHour_data()
    {
        QTest::addColumn<bool>("platformTimer");
        QTest::newRow("platform timer") << true;
        QTest::newRow("Qt timer") << false;
    }

    // Daylight saving ends at 03:00 local time (01:00 UTC): 02:00 to 03:00 is shown twice, every second of
    // it once each time, and the alarm at 02:30:00 fires once.
    void repeatedHour()
    {
        QFETCH(bool, platformTimer);
        const qint64 change = noonMsecs - 11 * 3600000;
        Rig rig(platformTimer);
        rig.clock.offset = [change](qint64 at) { return at < change ? 7200 : 3600; };
        rig.arm(1, QStringLiteral("02:30:00"));
        QSignalSpy shown(rig.window.get(), &ClockWindow::secondShown);
        const qint64 start = change - 1800000 - 2000; // 02:29:58 before the change
        rig.start(start);
        rig.runUntil(change + 1800000 + 3000);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(rig.label(), QStringLiteral("02:30:03"));
        QCOMPARE(shown.size(), 3600 + 6);
        for (qsizetype i = 1; i < shown.size(); ++i)
            QCOMPARE(shown.at(i).at(0).toLongLong(), shown.at(i - 1).at(0).toLongLong() + 1);
        QCOMPARE(rig.starts(1), 1);
    }

    // The platform's own timer, aimed right after the wall clock was set back an hour: the tick does not
    // wait for the second it had aimed at, an hour away, but goes on within a second.
    void platformTimerAimedAfterASetting()
    {
        SetBackSystemClock clock;
        if (!clock.makeTimer())
            QSKIP("no wall-clock timer on this platform");
        FakeServices fakes;
        ClockWindow window(Services{fakes.store, clock, fakes.launcher, fakes.windows, fakes.sound});
        QSignalSpy shown(&window, &ClockWindow::secondShown);
        clock.ahead = 3600000;
        window.showTime();
        QCOMPARE(shown.size(), 1);
        const qint64 later = shown.at(0).at(0).toLongLong();
        QTRY_VERIFY(shown.size() >= 3);
        QVERIFY(shown.at(1).at(0).toLongLong() < later - 3500);
        QVERIFY(shown.at(2).at(0).toLongLong() > shown.at(1).at(0).toLongLong());
    }
};

QTEST_MAIN(TestClockSteps)
#include "test_clock_steps.moc"
