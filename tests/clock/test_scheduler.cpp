/*
 * Feeds an AlarmScheduler scripted sequences of shown seconds and compares what it does with an
 * expected list. A data row describes slots and steps as text; run() builds an AlarmTable from
 * them, and showStep() and at() turn a step into the epoch second and clock text handed to
 * onSecondShown(). Command starts, notifications and missed reports go into one string list, so a
 * comparison checks order and absence as well as content. Real time plays no part: the scheduler
 * knows just the seconds it is given. Clock texts depend on the default QLocale, which is shared
 * state that some tests change and init() resets.
 */
#include "clock/AlarmScheduler.h"
#include "model/AlarmTable.h"
#include "platform/TimeSource.h"
#include "platform/time/TimeText.h"
#include "support/Fakes.h"
#include "support/StderrCapture.h"

#include <QLocale>
#include <QTest>
#include <QTimeZone>

using namespace qmbbd;

namespace {

// One alarm slot of a data row, copied field by field into the table by run(). It has to stay an
// aggregate, because the rows fill it with braces in the order of declaration.
struct SlotSetup
{
    // The number given to AlarmTable::slot(), which also appears in the command "cmd n" and in the
    // logged "show n" and "missed n".
    int n;
    // Kept as raw text, not as a QTime, so that rows can hold spellings that must not match, such
    // as " 12:00:02" or "36:00:02".
    QString time;
    bool display;
    bool run;
    bool hidden;
    // Stands last and has a default so that rows leave it out; a sixth value of false makes a slot
    // that is not ticked.
    bool enabled = true;
};

// Keeps starts and notifications in one list, so the order of command and window shows.
class LoggingLauncher final : public Launcher
{
public:
    // Keeps a reference, so the list must outlive the launcher; run() declares the list first for
    // that reason.
    explicit LoggingLauncher(QStringList& log) : m_log(log) {}
    // The text start() returns, which the scheduler takes as the reason a start failed. Set it
    // before the first second is shown.
    QString failure;
    // The scheduler only starts; it never asks beforehand.
    CommandCheck check(const QString&) const override { return {}; }
    // Logs the attempt before returning, so a start that is to fail still appears in the expected
    // list.
    QString start(const QString& commandLine, bool hidden) override
    {
        m_log.append((hidden ? QStringLiteral("hidden ") : QStringLiteral("normal ")) + commandLine);
        return failure;
    }

private:
    QStringList& m_log;
};

// The day that at() counts from and stepOf() counts back to. It is fixed, so that results don't
// depend on the date of the run.
const QDate day(2026, 12, 15);

// "hh:mm:ss[.zzz]" on the test's day, on the day after with "tomorrow ", or N days after with "day N ".
QDateTime at(QString hhmmss)
{
    // The argument is taken by value because the prefix is cut off it, which leaves the bare time
    // to parse.
    const QLatin1String tomorrow("tomorrow ");
    const QLatin1String dayN("day ");
    qint64 days = 0;
    if (hhmmss.startsWith(tomorrow)) {
        days = 1;
        hhmmss.remove(0, tomorrow.size());
    } else if (hhmmss.startsWith(dayN)) {
        // The search starts behind the prefix, or it would find the space inside "day ". For "day
        // 3 12:00:00" it finds index 5, so mid(4, 1) gives "3" and removing 6 characters leaves
        // "12:00:00".
        const qsizetype space = hhmmss.indexOf(QLatin1Char(' '), dayN.size());
        days = hhmmss.mid(dayN.size(), space - dayN.size()).toLongLong();
        hhmmss.remove(0, space + 1);
    }
    // The result is in local time, as is the conversion in stepOf(). ISODateWithMs accepts the
    // time with or without a fraction, so "12:00:01.990" works too.
    return QDateTime(day.addDays(days), QTime::fromString(hhmmss, Qt::ISODateWithMs));
}

// A second as at() writes it.
QString stepOf(qint64 second)
{
    // The inverse of at() for whole seconds, so that a due second in the log reads like the step
    // that would show it. The 24-hour pattern is used whatever locale the test has set.
    const QDateTime local = QDateTime::fromSecsSinceEpoch(second);
    const qint64 days = day.daysTo(local.date());
    const QString time = local.time().toString(QStringLiteral("HH:mm:ss"));
    if (days == 0)
        return time;
    // Two days on, 12:00:30 becomes "day 2 12:00:30"; one day on, it becomes "tomorrow 12:00:30".
    return days == 1 ? QStringLiteral("tomorrow ") + time : QStringLiteral("day %1 %2").arg(days).arg(time);
}

// The clock: shows `second` with the text it gives that second.
void show(AlarmScheduler& scheduler, const QDateTime& second)
{
    // toSecsSinceEpoch() drops the milliseconds, so 12:00:02.001 and 12:00:02.600 reach the
    // scheduler as the same second. The text follows the default locale at the time of the call,
    // which a test must therefore set beforehand.
    scheduler.onSecondShown(second.toSecsSinceEpoch(), timeText(second.time(), QLocale()));
}

// A step as at() reads it, optionally followed by " +N": that text shown N seconds of UTC later, as in
// the hour that daylight saving's end repeats.
void showStep(AlarmScheduler& scheduler, const QString& step)
{
    // The second and its text are passed apart here: "01:30:00 +3600" gives the text of 01:30:00
    // with an epoch second 3600 higher. That imitates a repeated hour without needing a time zone
    // that has one.
    const qsizetype plus = step.indexOf(QLatin1String(" +"));
    if (plus < 0)
        return show(scheduler, at(step));
    const QDateTime local = at(step.first(plus));
    scheduler.onSecondShown(local.toSecsSinceEpoch() + step.mid(plus + 2).toLongLong(),
                            timeText(local.time(), QLocale()));
}

} // namespace

// Lets QtTest store the type in data columns. The macro specialises a template, so it has to stand
// outside the namespaces and after the full definition of SlotSetup.
Q_DECLARE_METATYPE(SlotSetup)

class TestScheduler : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this before each data row, so a locale set by missed() or wholeDay() does not
    // leak into the next one. The _data functions run before it, which is why they name their
    // locale where they need one.
    void init() { QLocale::setDefault(QLocale::c()); }
    void cleanupTestCase() { QLocale::setDefault(QLocale::system()); }

    void firing_data();
    void firing();
    void missed_data();
    void missed();
    void missedOverDaylightSaving_data();
    void missedOverDaylightSaving();
    void wholeDay_data();
    void wholeDay();
    void failedStartIsOneLine_data();
    void failedStartIsOneLine();

private:
    // The slots set up, then each step: a time shown, or "disarm n", "master off/on", "commit" on the
    // table. What happened, in order: "normal/hidden <command>", "show n", "missed n <due step>".
    QStringList run(bool master, const QList<SlotSetup>& setup, const QStringList& steps,
                    const QString& failure = QString());
};

// Rows for seconds that follow closely or jump, with the complete log expected from them. Anything
// the scheduler does beyond that list fails the row, so an empty list means that nothing at all
// may happen.
void TestScheduler::firing_data()
{
    QTest::addColumn<bool>("master");
    QTest::addColumn<QList<SlotSetup>>("setup");
    // A time shows that second; "disarm n", "master off/on" and "commit" act on the table in between.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QStringList>("expected");

    const QList<SlotSetup> both{{3, QStringLiteral("12:00:02"), true, true, false}};
    // The second before, the due one and the one after, so these rows also catch an alarm that
    // fires early or twice.
    const QStringList around{QStringLiteral("12:00:01"), QStringLiteral("12:00:02"), QStringLiteral("12:00:03")};

    QTest::newRow("master off") << false << both << around << QString() << QStringList();
    QTest::newRow("slot not ticked") << true << QList<SlotSetup>{{3, QStringLiteral("12:00:02"), true, true, false, false}}
                                     << around << QString() << QStringList();
    QTest::newRow("display only") << true << QList<SlotSetup>{{3, QStringLiteral("12:00:02"), true, false, false}}
                                  << around << QString() << QStringList{QStringLiteral("show 3")};
    QTest::newRow("run only, normal") << true << QList<SlotSetup>{{3, QStringLiteral("12:00:02"), false, true, false}}
                                      << around << QString() << QStringList{QStringLiteral("normal cmd 3")};
    QTest::newRow("run only, hidden") << true << QList<SlotSetup>{{3, QStringLiteral("12:00:02"), false, true, true}}
                                      << around << QString() << QStringList{QStringLiteral("hidden cmd 3")};
    QTest::newRow("run and display: command first") << true << both << around << QString()
                                                    << QStringList{QStringLiteral("normal cmd 3"), QStringLiteral("show 3")};
    // The slot is ticked and its time comes, but with neither action chosen the log stays empty,
    // even though the hidden flag is set.
    QTest::newRow("neither: matches, nothing happens")
        << true << QList<SlotSetup>{{3, QStringLiteral("12:00:02"), false, false, true}} << around << QString()
        << QStringList();
    // The hidden flag only changes how a command is started; without runCommand it has no effect
    // on the notification.
    QTest::newRow("hidden flag without run") << true << QList<SlotSetup>{{3, QStringLiteral("12:00:02"), true, false, true}}
                                             << around << QString() << QStringList{QStringLiteral("show 3")};

    // Slot 7 is listed first on purpose: the order comes from the slot number, not from the setup.
    // Slot 2 finishes both its command and its window before slot 7 begins.
    QTest::newRow("two slots, one time: slot order, both commands")
        << true
        << QList<SlotSetup>{{7, QStringLiteral("12:00:02"), true, true, true}, {2, QStringLiteral("12:00:02"), true, true, false}}
        << around << QString()
        << QStringList{QStringLiteral("normal cmd 2"), QStringLiteral("show 2"), QStringLiteral("hidden cmd 7"),
                       QStringLiteral("show 7")};

    // From 12:00:01 to 12:00:06 the seconds 02 to 05 are skipped. The alarm at 03 fires while 06
    // is being shown, and showing 07 must not repeat it.
    QTest::newRow("stall skips the second: fires late, once")
        << true << QList<SlotSetup>{{1, QStringLiteral("12:00:03"), true, false, false}}
        << QStringList{QStringLiteral("12:00:01"), QStringLiteral("12:00:06"), QStringLiteral("12:00:07")} << QString()
        << QStringList{QStringLiteral("show 1")};
    // During a catch-up the time decides before the slot number: 12:00:02, 12:00:04, then the
    // shown 12:00:06, which gives slots 3, 2, 1.
    QTest::newRow("stall: skipped seconds in order, then the shown one")
        << true
        << QList<SlotSetup>{{1, QStringLiteral("12:00:06"), true, false, false},
                            {2, QStringLiteral("12:00:04"), true, false, false},
                            {3, QStringLiteral("12:00:02"), true, false, false}}
        << QStringList{QStringLiteral("12:00:01"), QStringLiteral("12:00:06")} << QString()
        << QStringList{QStringLiteral("show 3"), QStringLiteral("show 2"), QStringLiteral("show 1")};
    // A step of exactly 60 s is still caught up. The row with 61 s below is the other side of this
    // limit.
    QTest::newRow("stall of 60 s is caught up")
        << true << QList<SlotSetup>{{1, QStringLiteral("12:00:30"), true, false, false}}
        << QStringList{QStringLiteral("12:00:00"), QStringLiteral("12:01:00")} << QString()
        << QStringList{QStringLiteral("show 1")};
    // The skipped seconds are 23:59:59, 00:00:00 and 00:00:01, so the catch-up has to carry over
    // into the next date to find the alarm.
    QTest::newRow("stall over midnight")
        << true << QList<SlotSetup>{{1, QStringLiteral("00:00:00"), true, false, false}}
        << QStringList{QStringLiteral("23:59:58"), QStringLiteral("tomorrow 00:00:02")} << QString()
        << QStringList{QStringLiteral("show 1")};
    // At 61 s the alarm is no longer carried out: neither command nor window, just one alarmMissed
    // with the second it was due.
    QTest::newRow("jump over 60 s is not caught up: reported missed")
        << true << QList<SlotSetup>{{1, QStringLiteral("12:00:30"), true, true, false}}
        << QStringList{QStringLiteral("12:00:00"), QStringLiteral("12:01:01")} << QString()
        << QStringList{QStringLiteral("missed 1 12:00:30")};
    // Without an earlier second there is no gap to measure, so an alarm due 4 s before the start
    // is neither fired nor reported.
    QTest::newRow("first second shown: nothing before it is compared")
        << true << QList<SlotSetup>{{1, QStringLiteral("12:00:01"), true, false, false}}
        << QStringList{QStringLiteral("12:00:05")} << QString() << QStringList();
    QTest::newRow("clock set back a second over the alarm: fires once")
        << true << QList<SlotSetup>{{1, QStringLiteral("12:00:02"), true, true, false}}
        << QStringList{QStringLiteral("12:00:01"), QStringLiteral("12:00:02"), QStringLiteral("12:00:03"),
                       QStringLiteral("12:00:02"), QStringLiteral("12:00:03")}
        << QString() << QStringList{QStringLiteral("normal cmd 1"), QStringLiteral("show 1")};
    // Going from 12:00:03 back to 11:59:04 and forward again is a step of 59 s, so the catch-up
    // passes 12:00:02 a second time. The rule against firing twice must hold for caught-up
    // seconds, not just for the shown one.
    QTest::newRow("clock set back 59 s, then a stall over the alarm: fires once")
        << true << QList<SlotSetup>{{1, QStringLiteral("12:00:02"), true, false, false}}
        << QStringList{QStringLiteral("12:00:02"), QStringLiteral("12:00:03"), QStringLiteral("11:59:04"),
                       QStringLiteral("12:00:03")}
        << QString() << QStringList{QStringLiteral("show 1")};
    QTest::newRow("clock set back an hour: fires once")
        << true << QList<SlotSetup>{{1, QStringLiteral("12:00:02"), true, false, false}}
        << QStringList{QStringLiteral("12:00:02"), QStringLiteral("12:00:03"), QStringLiteral("11:00:03"),
                       QStringLiteral("12:00:01"), QStringLiteral("12:00:02"), QStringLiteral("12:00:03")}
        << QString() << QStringList{QStringLiteral("show 1")};
    // The second 01:30:00 comes 3600 s after the first, with the same text, and must stay quiet.
    QTest::newRow("hour repeated at the end of daylight saving: fires once")
        << true << QList<SlotSetup>{{1, QStringLiteral("01:30:00"), true, true, true}}
        << QStringList{QStringLiteral("01:29:59"), QStringLiteral("01:30:00"), QStringLiteral("01:30:01"),
                       QStringLiteral("01:29:59 +3600"), QStringLiteral("01:30:00 +3600"),
                       QStringLiteral("01:30:01 +3600")}
        << QString() << QStringList{QStringLiteral("hidden cmd 1"), QStringLiteral("show 1")};
    // Pins the limit of the repeat rule: 3659 s after the firing the same text is still ignored,
    // at 3660 s it fires again. An hour's repeat stays below that limit, the next day lies far
    // above it.
    QTest::newRow("same text 61 minutes on: fires again")
        << true << QList<SlotSetup>{{1, QStringLiteral("12:00:02"), true, false, false}}
        << QStringList{QStringLiteral("12:00:02"), QStringLiteral("12:00:02 +3659"), QStringLiteral("12:00:02 +3660")}
        << QString() << QStringList{QStringLiteral("show 1"), QStringLiteral("show 1")};
    // The jump from 12:00:03 to the next 12:00:02 is far over 60 s, yet the second shown at its
    // end fires normally and is not reported as missed.
    QTest::newRow("next day: fires again")
        << true << QList<SlotSetup>{{1, QStringLiteral("12:00:02"), true, false, false}}
        << QStringList{QStringLiteral("12:00:02"), QStringLiteral("12:00:03"), QStringLiteral("tomorrow 12:00:02")}
        << QString() << QStringList{QStringLiteral("show 1"), QStringLiteral("show 1")};
    // A commit makes the scheduler treat the slot as not yet fired, so the same second fires again
    // although it comes right after the first time.
    QTest::newRow("set back after a commit: fires again")
        << true << QList<SlotSetup>{{1, QStringLiteral("12:00:02"), true, false, false}}
        << QStringList{QStringLiteral("12:00:02"), QStringLiteral("12:00:03"), QStringLiteral("commit"),
                       QStringLiteral("12:00:02")}
        << QString() << QStringList{QStringLiteral("show 1"), QStringLiteral("show 1")};
    // Slot 1 and slot 2 share a time, and each keeps its own record of having fired: one firing
    // must neither silence the other slot nor let either fire again after the clock is set back.
    QTest::newRow("set back: another slot of the same time fires once too")
        << true
        << QList<SlotSetup>{{1, QStringLiteral("12:00:02"), true, false, false}, {2, QStringLiteral("12:00:02"), true, false, false}}
        << QStringList{QStringLiteral("12:00:02"), QStringLiteral("12:00:01"), QStringLiteral("12:00:02")}
        << QString() << QStringList{QStringLiteral("show 1"), QStringLiteral("show 2")};
    // Five readings fall into three seconds. The three readings from 12:00:02.001 to 12:00:02.999
    // count as one, so the command starts once.
    QTest::newRow("same second seen twice: fires once")
        << true << QList<SlotSetup>{{1, QStringLiteral("12:00:02"), true, true, false}}
        << QStringList{QStringLiteral("12:00:01.990"), QStringLiteral("12:00:02.001"), QStringLiteral("12:00:02.600"),
                       QStringLiteral("12:00:02.999"), QStringLiteral("12:00:03.010")}
        << QString() << QStringList{QStringLiteral("normal cmd 1"), QStringLiteral("show 1")};

    QTest::newRow("leading space never matches")
        << true << QList<SlotSetup>{{1, QStringLiteral(" 12:00:02"), true, true, false}} << around << QString()
        << QStringList();
    QTest::newRow("trailing space never matches")
        << true << QList<SlotSetup>{{1, QStringLiteral("12:00:02 "), true, true, false}} << around << QString()
        << QStringList();
    QTest::newRow("time without seconds never matches")
        << true << QList<SlotSetup>{{1, QStringLiteral("12:00"), true, true, false}} << around << QString()
        << QStringList();
    // 36 less 24 is 12, so a comparison that wrapped the hour would fire at 12:00:02. The text has
    // to match instead.
    QTest::newRow("hour above 23 is no parse, just no match")
        << true << QList<SlotSetup>{{1, QStringLiteral("36:00:02"), true, true, false}} << around << QString()
        << QStringList();

    // The table is changed behind the scheduler's back, so the row fails if the scheduler works
    // from a copy taken when it was built.
    QTest::newRow("disarmed mid-run: no later match")
        << true << QList<SlotSetup>{{1, QStringLiteral("12:00:01"), true, false, false}, {2, QStringLiteral("12:00:03"), true, false, false}}
        << QStringList{QStringLiteral("12:00:01"), QStringLiteral("disarm 2"), QStringLiteral("12:00:02"),
                       QStringLiteral("12:00:03")}
        << QString() << QStringList{QStringLiteral("show 1")};
    QTest::newRow("master off mid-run stops all")
        << true << QList<SlotSetup>{{1, QStringLiteral("12:00:02"), true, false, false}, {2, QStringLiteral("12:00:03"), true, false, false}}
        << QStringList{QStringLiteral("12:00:01"), QStringLiteral("master off"), QStringLiteral("12:00:02"),
                       QStringLiteral("12:00:03")}
        << QString() << QStringList();
    // What counts is the table when 12:00:05 is shown, not its state at the skipped 12:00:03.
    QTest::newRow("disarmed during a stall: skipped seconds not compared either")
        << true << QList<SlotSetup>{{1, QStringLiteral("12:00:03"), true, false, false}}
        << QStringList{QStringLiteral("12:00:01"), QStringLiteral("disarm 1"), QStringLiteral("12:00:05")} << QString()
        << QStringList();
    // The second shown while the alarms are off leaves no trace: once they are on and committed
    // again, 12:00:03 fires on time.
    QTest::newRow("commit re-arms: next match fires")
        << true << QList<SlotSetup>{{1, QStringLiteral("12:00:03"), true, false, false}}
        << QStringList{QStringLiteral("12:00:01"), QStringLiteral("master off"), QStringLiteral("12:00:02"),
                       QStringLiteral("master on"), QStringLiteral("commit"), QStringLiteral("12:00:03")}
        << QString() << QStringList{QStringLiteral("show 1")};

    // The failure text changes nothing in the log: the attempt comes first and the window follows,
    // so the user still gets the message of an alarm whose program did not start.
    QTest::newRow("failing launcher: notification still requested")
        << true << QList<SlotSetup>{{4, QStringLiteral("12:00:02"), true, true, true}} << around
        << QStringLiteral("no such program") << QStringList{QStringLiteral("hidden cmd 4"), QStringLiteral("show 4")};
}

void TestScheduler::firing()
{
    QFETCH(bool, master);
    QFETCH(QList<SlotSetup>, setup);
    QFETCH(QStringList, steps);
    QFETCH(QString, failure);
    QFETCH(QStringList, expected);
    QCOMPARE(run(master, setup, steps, failure), expected);
}

QStringList TestScheduler::run(bool master, const QList<SlotSetup>& setup, const QStringList& steps,
                               const QString& failure)
{
    // The objects depend on one another in this order: the scheduler uses the table and the
    // launcher, and the launcher writes to the log. Declared this way, the scheduler is destroyed
    // first.
    AlarmTable table;
    table.alarmsEnabled = master;
    for (const SlotSetup& s : setup) {
        AlarmSlot& slot = table.slot(s.n);
        slot.enabled = s.enabled;
        slot.time = s.time;
        slot.displayMessage = s.display;
        slot.runCommand = s.run;
        slot.runHidden = s.hidden;
        slot.command = QStringLiteral("cmd %1").arg(s.n);
    }
    // Comes after the master switch and the slots are filled in, since arming works on those
    // values. The "commit" step calls the same method again later.
    table.applyArmingRule();

    QStringList log;
    LoggingLauncher launcher(log);
    launcher.failure = failure;
    AlarmScheduler scheduler(table, launcher);
    // Sender and receiver live in one thread, so the lambda runs inside onSecondShown(). That is
    // what puts "show n" in its true place among the launcher's entries.
    connect(&scheduler, &AlarmScheduler::notificationRequested, this,
            [&log](int n) { log.append(QStringLiteral("show %1").arg(n)); });
    // The due second as a step; its text only where it is not the one that second showed.
    connect(&scheduler, &AlarmScheduler::alarmMissed, this, [&log](int n, qint64 due, const QString& text) {
        // For a slot typed as "7:30:00 am" the clock's own text differs, so the entry becomes
        // "missed 1 07:30:00 as 7:30:00 am"; a slot holding the clock's text gets no suffix.
        const QString shown = timeText(QDateTime::fromSecsSinceEpoch(due).time(), QLocale());
        log.append(QStringLiteral("missed %1 %2").arg(n).arg(stepOf(due)) +
                   (text == shown ? QString() : QStringLiteral(" as ") + text));
    });

    // Holds back what the scheduler writes to stderr during the steps, such as the line about a
    // failed start, until run() returns.
    test::StderrCapture quiet;
    // Words that act on the table are tried first, and whatever is left is taken as a time. A new
    // kind of step therefore needs its branch before the last one.
    for (const QString& step : steps) {
        if (step.startsWith(QLatin1String("disarm ")))
            table.slot(step.mid(7).toInt()).armed = false;
        else if (step == QLatin1String("master off"))
            table.setAlarmsEnabled(false);
        else if (step == QLatin1String("master on"))
            table.setAlarmsEnabled(true);
        else if (step == QLatin1String("commit"))
            table.applyArmingRule();
        else
            showStep(scheduler, step);
    }
    return log;
}

// Rows around the 60 s limit and beyond it, where alarms are reported instead of carried out. The
// locale is a column because the skipped texts have to be those of the region's clock.
void TestScheduler::missed_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("master");
    QTest::addColumn<QList<SlotSetup>>("setup");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected");

    const QString c = QStringLiteral("C");
    // Due 30 s after the 12:00:00 that many rows start from, so a jump to 12:01:00 catches it up
    // and a longer one misses it.
    const QList<SlotSetup> halfPast{{1, QStringLiteral("12:00:30"), true, true, false}};

    QTest::newRow("60 s: caught up, fires late as itself")
        << c << true << halfPast << QStringList{QStringLiteral("12:00:00"), QStringLiteral("12:01:00")}
        << QStringList{QStringLiteral("normal cmd 1"), QStringLiteral("show 1")};
    // The skipped seconds run from 12:00:01 to 12:01:00. This row and the next check both ends of
    // that range, where an error by one would lose an alarm.
    QTest::newRow("61 s, first skipped second")
        << c << true << QList<SlotSetup>{{1, QStringLiteral("12:00:01"), false, true, true}}
        << QStringList{QStringLiteral("12:00:00"), QStringLiteral("12:01:01")}
        << QStringList{QStringLiteral("missed 1 12:00:01")};
    QTest::newRow("61 s, last skipped second")
        << c << true << QList<SlotSetup>{{1, QStringLiteral("12:01:00"), true, false, false}}
        << QStringList{QStringLiteral("12:00:00"), QStringLiteral("12:01:01")}
        << QStringList{QStringLiteral("missed 1 12:01:00")};
    // The shown second is not part of the gap, so an alarm due exactly when the clock resumes is
    // carried out in full.
    QTest::newRow("the second shown after the gap fires as itself")
        << c << true << QList<SlotSetup>{{1, QStringLiteral("12:10:00"), true, true, false}}
        << QStringList{QStringLiteral("12:00:00"), QStringLiteral("12:10:00")}
        << QStringList{QStringLiteral("normal cmd 1"), QStringLiteral("show 1")};
    // Missed reports come in slot order, 2 before 5, although 5 was due earlier; a catch-up goes
    // by time instead. The later step from 12:10:00 to 12:10:59 is 59 s, and slot 9 then fires on
    // its own second.
    QTest::newRow("10 min over several: slot order, a later one fires on time")
        << c << true
        << QList<SlotSetup>{{5, QStringLiteral("12:03:00"), true, true, false},
                            {2, QStringLiteral("12:07:00"), false, true, true},
                            {9, QStringLiteral("12:11:00"), true, false, false}}
        << QStringList{QStringLiteral("12:00:00"), QStringLiteral("12:10:00"), QStringLiteral("12:10:59"),
                       QStringLiteral("12:11:00")}
        << QStringList{QStringLiteral("missed 2 12:07:00"), QStringLiteral("missed 5 12:03:00"), QStringLiteral("show 9")};
    // Slots 1 to 3 fall on both sides of midnight, and their reports carry the right date. Slot 4
    // at 08:00:00 is still to come at 07:31:00 and is left alone.
    QTest::newRow("9 h over midnight")
        << c << true
        << QList<SlotSetup>{{1, QStringLiteral("07:30:00"), true, true, false},
                            {2, QStringLiteral("23:00:00"), false, true, true},
                            {3, QStringLiteral("00:00:00"), true, false, false},
                            {4, QStringLiteral("08:00:00"), true, false, false}}
        << QStringList{QStringLiteral("22:30:00"), QStringLiteral("tomorrow 07:31:00")}
        << QStringList{QStringLiteral("missed 1 tomorrow 07:30:00"), QStringLiteral("missed 2 23:00:00"),
                       QStringLiteral("missed 3 tomorrow 00:00:00")};
    // Each time passed three times but is reported once, with its last occurrence before day 3
    // 12:00:00. That is day 2 for 12:00:30 and 18:00:00, and day 3 for 11:59:59.
    QTest::newRow("3 days: once per slot, its last time")
        << c << true
        << QList<SlotSetup>{{1, QStringLiteral("12:00:30"), true, true, false}, {2, QStringLiteral("18:00:00"), true, false, false},
                            {3, QStringLiteral("11:59:59"), true, false, false}}
        << QStringList{QStringLiteral("12:00:00"), QStringLiteral("day 3 12:00:00")}
        << QStringList{QStringLiteral("missed 1 day 2 12:00:30"), QStringLiteral("missed 2 day 2 18:00:00"),
                       QStringLiteral("missed 3 day 3 11:59:59")};
    // The gap of 25 h holds a 12:00:00 exactly 24 h before the one now shown. Since the alarm
    // fires at the shown second, the older occurrence is not reported as well.
    QTest::newRow("24 h bound: the text shown a day before the second shown is not missed")
        << c << true << QList<SlotSetup>{{1, QStringLiteral("12:00:00"), true, false, false}}
        << QStringList{QStringLiteral("11:00:00"), QStringLiteral("tomorrow 12:00:00")}
        << QStringList{QStringLiteral("show 1")};
    // This time was passed 23:59:59 before the shown second, which is inside the last day, so it
    // is reported.
    QTest::newRow("24 h bound: a second later is within the day")
        << c << true << QList<SlotSetup>{{1, QStringLiteral("12:00:01"), true, false, false}}
        << QStringList{QStringLiteral("11:00:00"), QStringLiteral("tomorrow 12:00:00")}
        << QStringList{QStringLiteral("missed 1 12:00:01")};
    // The long step between the two gaps runs from 12:02:00 to the next 12:00:00 and holds no
    // 12:00:30, so it adds no report of its own.
    QTest::newRow("two gaps over the same time: one report each")
        << c << true << halfPast
        << QStringList{QStringLiteral("12:00:00"), QStringLiteral("12:02:00"), QStringLiteral("tomorrow 12:00:00"),
                       QStringLiteral("tomorrow 12:02:00")}
        << QStringList{QStringLiteral("missed 1 12:00:30"), QStringLiteral("missed 1 tomorrow 12:00:30")};
    // 11:30:00 lies between the two seconds, but the step goes backwards, so nothing was skipped.
    QTest::newRow("clock set back: nothing")
        << c << true << QList<SlotSetup>{{1, QStringLiteral("11:30:00"), true, true, false}}
        << QStringList{QStringLiteral("12:00:00"), QStringLiteral("11:00:00"), QStringLiteral("11:00:01")}
        << QStringList();
    QTest::newRow("clock set back 3 days: nothing")
        << c << true << QList<SlotSetup>{{1, QStringLiteral("11:30:00"), true, true, false}}
        << QStringList{QStringLiteral("day 3 12:00:00"), QStringLiteral("11:00:00"), QStringLiteral("11:00:01")}
        << QStringList();
    // The jump from 10:00:00 to 12:30:00 passes 12:00:02, but the alarm already fired at that very
    // second, and reporting it as missed would be untrue.
    QTest::newRow("set back, then forward over a fired alarm: no report")
        << c << true << QList<SlotSetup>{{1, QStringLiteral("12:00:02"), true, false, false}}
        << QStringList{QStringLiteral("12:00:02"), QStringLiteral("10:00:00"), QStringLiteral("12:30:00")}
        << QStringList{QStringLiteral("show 1")};
    // A report counts like a firing for the repeat rule: when 12:00:30 is shown after the clock
    // was set back, the slot stays quiet.
    QTest::newRow("missed, then set back over it: does not fire as well")
        << c << true << halfPast
        << QStringList{QStringLiteral("12:00:00"), QStringLiteral("12:02:00"), QStringLiteral("12:00:29"),
                       QStringLiteral("12:00:30"), QStringLiteral("12:00:31")}
        << QStringList{QStringLiteral("missed 1 12:00:30")};
    QTest::newRow("slot not ticked: nothing")
        << c << true << QList<SlotSetup>{{1, QStringLiteral("12:00:30"), true, true, false, false}}
        << QStringList{QStringLiteral("12:00:00"), QStringLiteral("12:10:00")} << QStringList();
    QTest::newRow("alarms off: nothing")
        << c << false << halfPast << QStringList{QStringLiteral("12:00:00"), QStringLiteral("12:10:00")}
        << QStringList();
    // Slot 1 is disarmed before the jump ends and drops out; slot 2 shows that the gap itself was
    // still examined.
    QTest::newRow("disarmed during the gap: nothing")
        << c << true << QList<SlotSetup>{{1, QStringLiteral("12:00:30"), true, true, false}, {2, QStringLiteral("12:05:00"), true, false, false}}
        << QStringList{QStringLiteral("12:00:00"), QStringLiteral("disarm 1"), QStringLiteral("12:10:00")}
        << QStringList{QStringLiteral("missed 2 12:05:00")};
    QTest::newRow("first second shown: nothing before it")
        << c << true << halfPast << QStringList{QStringLiteral("12:10:00")} << QStringList();
    // The slot texts below name this locale explicitly, because missed() sets it as the default
    // only after the rows have been built.
    const QLocale us(QStringLiteral("en_US"));
    // Slot 2 holds the 24-hour text, which this region's clock does not show, so it is not
    // reported although 07:30 passed. Slot 3 is due at 19:45, outside the gap.
    QTest::newRow("12-hour region: its own texts")
        << us.name() << true
        << QList<SlotSetup>{{1, timeText(QTime(7, 30), us), true, true, false}, {2, QStringLiteral("07:30:00"), true, false, false},
                            {3, timeText(QTime(19, 45), us), true, false, false}}
        << QStringList{QStringLiteral("07:00:00"), QStringLiteral("08:00:00")}
        << QStringList{QStringLiteral("missed 1 07:30:00")};
    // Typed with an ordinary space and the marker in any case, or stored with a no-break space: each
    // matches the clock's own text, whichever space the region shows before the marker.
    const QString typed = QStringLiteral("7:30:00 am");
    const QString noBreak = QStringLiteral("7:30:00\u00A0AM");
    QTest::newRow("12-hour region, typed text: fires on its second")
        << us.name() << true
        << QList<SlotSetup>{{1, typed, true, true, false}, {2, noBreak, true, false, false}}
        << QStringList{QStringLiteral("07:29:59"), QStringLiteral("07:30:00")}
        << QStringList{QStringLiteral("normal cmd 1"), QStringLiteral("show 1"), QStringLiteral("show 2")};
    // A step of 30 s, so the looser comparison of typed texts has to work for caught-up seconds
    // too.
    QTest::newRow("12-hour region, typed text: caught up after a stall")
        << us.name() << true << QList<SlotSetup>{{1, typed, true, false, false}}
        << QStringList{QStringLiteral("07:29:50"), QStringLiteral("07:30:20")} << QStringList{QStringLiteral("show 1")};
    // The repeat rule has to recognise the slot by its typed spelling as well. The report passes
    // that spelling on, hence the "as" part.
    QTest::newRow("12-hour region, typed text: missed, then set back over it: does not fire as well")
        << us.name() << true << QList<SlotSetup>{{1, typed, true, false, false}}
        << QStringList{QStringLiteral("07:00:00"), QStringLiteral("08:00:00"), QStringLiteral("07:29:59"),
                       QStringLiteral("07:30:00")}
        << QStringList{QStringLiteral("missed 1 07:30:00 as 7:30:00 am")};
    // The marker's case is ignored but its meaning is not: 7:30:00 pm matches neither in the gap
    // nor when 7:30:00 AM is shown.
    QTest::newRow("12-hour region, the other marker: nothing")
        << us.name() << true << QList<SlotSetup>{{1, QStringLiteral("7:30:00 pm"), true, false, false}}
        << QStringList{QStringLiteral("07:00:00"), QStringLiteral("08:00:00"), QStringLiteral("07:29:59"),
                       QStringLiteral("07:30:00")}
        << QStringList();
}

// A jump of the shown seconds past the catch-up reports what it skipped; nothing of it runs.
void TestScheduler::missed()
{
    QFETCH(QString, locale);
    QFETCH(bool, master);
    QFETCH(QList<SlotSetup>, setup);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);
    // Must come before run(), since the steps are turned into clock texts with the default locale.
    QLocale::setDefault(QLocale(locale));
    QCOMPARE(run(master, setup, steps), expected);
}

// Under Central European time (TZ set by the build for this test): the texts a jump skipped are those
// the clock would have shown, none of the hour that spring skips, the last of the hour autumn repeats.
void TestScheduler::missedOverDaylightSaving_data()
{
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("to");
    QTest::addColumn<QStringList>("times");
    QTest::addColumn<QStringList>("expected");

    // The ends of the jump are given in UTC, because a local time on these days may exist twice or
    // not at all.
    const auto utc = [](int month, int date, int hour, int minute = 0) {
        return QDateTime(QDate(2026, month, date), QTime(hour, minute), QTimeZone::utc());
    };
    const QStringList times{QStringLiteral("01:30:00"), QStringLiteral("02:30:00"), QStringLiteral("03:30:00")};
    // In local time the jump goes from 01:00 to 04:00, with the change at 01:00 UTC. 01:30 is
    // 00:30 UTC at one hour's offset, 03:30 is 01:30 UTC at two, and 02:30 does not occur, so slot
    // 2 has no report.
    QTest::newRow("spring: 02:00 to 03:00 never shows") << utc(3, 29, 0) << utc(3, 29, 2) << times
                                                      << QStringList{QStringLiteral("missed 1 00:30 UTC"),
                                                                     QStringLiteral("missed 3 01:30 UTC")};
    // In local time the jump goes from 01:00 to 04:00 and lasts four hours. 02:30 occurs at 00:30
    // UTC and again at 01:30 UTC; one report is expected, for the later.
    QTest::newRow("autumn: 02:00 to 03:00 shows twice") << utc(10, 24, 23) << utc(10, 25, 3) << times
                                                      << QStringList{QStringLiteral("missed 1 23:30 UTC"),
                                                                     QStringLiteral("missed 2 01:30 UTC"),
                                                                     QStringLiteral("missed 3 02:30 UTC")};
}

void TestScheduler::missedOverDaylightSaving()
{
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, to);
    QFETCH(QStringList, times);
    QFETCH(QStringList, expected);
    const auto offset = [](int month, int date, int hour) {
        return QDateTime(QDate(2026, month, date), QTime(hour, 0)).offsetFromUtc();
    };
    // Checks the offsets before and after both changes, 3600 s in winter and 7200 s in summer,
    // rather than a zone's name. In another zone the expected UTC times would be wrong, so the
    // test is skipped.
    if (offset(3, 29, 1) != 3600 || offset(3, 29, 4) != 7200 || offset(10, 25, 1) != 7200 || offset(10, 25, 4) != 3600)
        QSKIP("the local time zone is not Central European time");

    AlarmTable table;
    table.alarmsEnabled = true;
    // Slot numbers start at 1 and list indexes at 0, so "missed 2" stands for times.at(1), the
    // 02:30:00.
    for (int n = 1; n <= times.size(); ++n) {
        table.slot(n).enabled = true;
        table.slot(n).time = times.at(n - 1);
    }
    table.applyArmingRule();
    test::FakeLauncher launcher;
    AlarmScheduler scheduler(table, launcher);
    QStringList log;
    // Logged in UTC, since "02:30" alone would not tell which of autumn's two occurrences was
    // reported.
    connect(&scheduler, &AlarmScheduler::alarmMissed, this, [&log](int n, qint64 due, const QString&) {
        log.append(QStringLiteral("missed %1 %2 UTC")
                       .arg(n)
                       .arg(QDateTime::fromSecsSinceEpoch(due, QTimeZone::utc()).toString(QStringLiteral("HH:mm"))));
    });
    // The first second just sets the start of the gap; the second one ends it and brings the
    // reports. The text needs toLocalTime(), as both values are in UTC.
    for (const QDateTime& second : {from, to})
        scheduler.onSecondShown(second.toSecsSinceEpoch(), timeText(second.toLocalTime().time(), QLocale()));
    QCOMPARE(log, expected);
}

// Each second of a day once: a 24-hour slot time fires exactly once under "HH:mm:ss" and never
// under a 12-hour regional format, whose texts carry AM/PM.
void TestScheduler::wholeDay_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("firingsEach");
    // Says how often each of the five slots has to fire during the day, not the sum over the
    // slots.
    QTest::newRow("C, 24-hour") << QStringLiteral("C") << 1;
    QTest::newRow("en_US, 12-hour") << QStringLiteral("en_US") << 0;
}

void TestScheduler::wholeDay()
{
    QFETCH(QString, locale);
    QFETCH(int, firingsEach);
    QLocale::setDefault(QLocale(locale));

    // Includes the first and last second of the day, and 07:05:09, which matches only if the clock
    // pads with zeros.
    const QStringList times{QStringLiteral("00:00:00"), QStringLiteral("07:05:09"), QStringLiteral("12:00:00"),
                            QStringLiteral("13:30:00"), QStringLiteral("23:59:59")};
    AlarmTable table;
    table.alarmsEnabled = true;
    for (int i = 0; i < times.size(); ++i) {
        AlarmSlot& slot = table.slot(i + 1);
        slot.enabled = true;
        slot.time = times.at(i);
        slot.displayMessage = true;
    }
    table.applyArmingRule();
    test::FakeLauncher launcher;
    AlarmScheduler scheduler(table, launcher);
    QList<int> fired;
    connect(&scheduler, &AlarmScheduler::notificationRequested, this, [&fired](int n) { fired.append(n); });

    const QDateTime midnight(day, QTime(0, 0));
    // Shows 86400 seconds one by one, so no step is a gap and every firing comes from the shown
    // second itself.
    for (int s = 0; s < 24 * 3600; ++s)
        show(scheduler, midnight.addSecs(s));

    for (int n = 1; n <= times.size(); ++n)
        QCOMPARE(fired.count(n), firingsEach);
    // The total rules out firings under slot numbers that the loop above does not count.
    QCOMPARE(fired.size(), firingsEach * times.size());
}

void TestScheduler::failedStartIsOneLine_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("reported");
    QTest::newRow("plain") << QStringLiteral("nowhere-to-be-found --now") << QStringLiteral("nowhere-to-be-found --now");
    // The expected text holds backslashes and letters instead of the control characters. Written
    // unchanged, the line break would split the message into two lines.
    QTest::newRow("line break typed in the command")
        << QStringLiteral("nowhere-to-be-found\r\n--now") << QStringLiteral("nowhere-to-be-found\\r\\n--now");
}

void TestScheduler::failedStartIsOneLine()
{
    QFETCH(QString, command);
    QFETCH(QString, reported);
    AlarmTable table;
    table.alarmsEnabled = true;
    // Slot 3 is used so that "alarm 3" in the message can be checked against a number other than
    // the first.
    AlarmSlot& slot = table.slot(3);
    slot.enabled = true;
    slot.time = QStringLiteral("12:00:02");
    slot.runCommand = true;
    slot.displayMessage = true;
    slot.command = command;
    table.applyArmingRule();
    test::FakeLauncher launcher;
    launcher.failure = QStringLiteral("program not found");
    AlarmScheduler scheduler(table, launcher);
    int shown = 0;
    connect(&scheduler, &AlarmScheduler::notificationRequested, this, [&shown](int) { ++shown; });

    // Starts right before the one second shown, so the line count covers nothing but this firing.
    test::StderrCapture capture;
    show(scheduler, at(QStringLiteral("12:00:02")));
    const QString err = QString::fromUtf8(capture.text());

    // The failed start must not keep the notification from being requested.
    QCOMPARE(shown, 1);
    // One line, closed by its line break, has to name the alarm, the command as escaped and the
    // launcher's reason. The text is attached to the last checks so that a failure shows what was
    // written.
    QCOMPARE(capture.lineCount(), 1);
    QVERIFY(err.endsWith(QLatin1Char('\n')));
    QVERIFY2(err.contains(QLatin1String("alarm 3")), qPrintable(err));
    QVERIFY2(err.contains(reported), qPrintable(err));
    QVERIFY2(err.contains(QLatin1String("program not found")), qPrintable(err));
}

// Needs no GUI application, since seconds and results pass through plain calls and signals. The
// include after it brings in the moc code that a Q_OBJECT class defined in a .cpp file requires.
QTEST_GUILESS_MAIN(TestScheduler)
#include "test_scheduler.moc"
