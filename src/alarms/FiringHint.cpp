#include "alarms/FiringHint.h"

#include "platform/TimeSource.h"
#include "platform/time/TimeText.h"

#include <QList>
#include <QTimeZone>

namespace qmbbd {

namespace {

QString waitText(qint64 seconds)
{
    if (seconds < 60)
        return QStringLiteral("%1 s").arg(seconds);
    const qint64 hours = seconds / 3600;
    const qint64 minutes = seconds % 3600 / 60;
    if (hours == 0)
        return QStringLiteral("%1 min").arg(minutes);
    return QStringLiteral("%1 h %2 min").arg(hours).arg(minutes);
}

// The same moment as `instant`, told in the time zone that `like` is told in.
QDateTime inZoneOf(const QDateTime& instant, const QDateTime& like)
{
    switch (like.timeSpec()) {
    case Qt::TimeZone:
        return instant.toTimeZone(like.timeZone());
    case Qt::OffsetFromUTC:
        return instant.toOffsetFromUtc(like.offsetFromUtc());
    case Qt::UTC:
        return instant.toUTC();
    case Qt::LocalTime:
        break;
    }
    return instant.toLocalTime();
}

QString switchedOff(AlarmSwitches switches)
{
    if (!switches.alarm && !switches.master)
        return QStringLiteral("does not fire: this alarm and Enable Alarms are off");
    if (!switches.alarm)
        return QStringLiteral("does not fire: this alarm is off");
    if (!switches.master)
        return QStringLiteral("does not fire: Enable Alarms is off");
    return {};
}

} // namespace

QDateTime nextShowing(const QTime& at, const QDateTime& now)
{
    // A day with a daylight-saving change shows some times of day twice and others never; every UTC
    // offset in force over the next two days is tried, and a candidate counts only if the clock shows `at`.
    QList<int> offsets;
    for (int hours = 0; hours <= 72; hours += 6) {
        const int offset = now.addSecs(hours * 3600).offsetFromUtc();
        if (!offsets.contains(offset))
            offsets.append(offset);
    }
    QDateTime best;
    for (int day = 0; day <= 2; ++day) {
        const QDateTime wall(now.date().addDays(day), at, QTimeZone::utc());
        for (int offset : offsets) {
            const QDateTime candidate = inZoneOf(wall.addSecs(-offset), now);
            if (candidate.time() == at && candidate > now && (!best.isValid() || candidate < best))
                best = candidate;
        }
    }
    return best;
}

QString firingHint(const QString& text, AlarmSwitches switches, const QDateTime& now, const QLocale& locale)
{
    const QTime at = timeOfTypedText(text, locale);
    const bool shown = at.isValid();
    // Shown as the user types it: a narrow no-break space looks like a space but is not the one typed.
    const QString example =
        QStringLiteral("the clock shows times like %1").arg(typedTimeText(timeText(QTime(7, 30, 0), locale)));
    const QString off = switchedOff(switches);
    if (!off.isEmpty())
        return shown ? off : off + QStringLiteral("; ") + example;
    if (!shown)
        return QStringLiteral("never fires: ") + example;

    const QDateTime second = now.addMSecs(-now.time().msec());
    const QDateTime next = nextShowing(at, second);
    if (!next.isValid())
        return QStringLiteral("never fires: the clock never shows %1").arg(text);
    return QStringLiteral("fires at %1, in %2").arg(text, waitText(second.secsTo(next)));
}

} // namespace qmbbd
