// The second shown after a long gap (a suspend): the scheduler's search of the skipped day for the
// alarms it missed, ten slots armed, none of them matching, so the whole day is walked.

#include "MedianReport.h"
#include "clock/AlarmScheduler.h"
#include "model/AlarmTable.h"
#include "platform/time/TimeText.h"
#include "support/Fakes.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLocale>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace qmbbd;

namespace {

constexpr int runs = 30;

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    AlarmTable table;
    table.alarmsEnabled = true;
    for (int n = 1; n <= AlarmTable::slotCount; ++n) {
        table.slot(n).enabled = true;
        table.slot(n).time = QStringLiteral("never");
    }
    table.applyArmingRule();
    test::FakeLauncher launcher;
    AlarmScheduler scheduler(table, launcher);

    const qint64 start = QDateTime::currentSecsSinceEpoch();
    const auto show = [&scheduler](qint64 second) {
        scheduler.onSecondShown(second, timeText(QDateTime::fromSecsSinceEpoch(second).time(), QLocale()));
    };
    std::vector<qint64> after;
    for (int run = 0; run < runs; ++run) {
        // Three days asleep: a day of skipped seconds is searched.
        const qint64 before = start + run * 4 * 86400;
        show(before);
        QElapsedTimer clock;
        clock.start();
        show(before + 3 * 86400);
        after.push_back(clock.nsecsElapsed());
    }
    std::printf("second shown after a 3-day gap, 10 slots armed, %d runs (%s)\n", runs,
                qPrintable(QLocale().name()));
    report("scheduler", after);
    return 0;
}
