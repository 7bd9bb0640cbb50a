#include "alarms/FiringHint.h"

#include "platform/TimeSource.h"

namespace qmbbd {

namespace {

constexpr int secondsPerDay = 24 * 60 * 60;

QString waitText(int seconds)
{
    if (seconds < 60)
        return QStringLiteral("%1 s").arg(seconds);
    const int hours = seconds / 3600;
    const int minutes = seconds % 3600 / 60;
    if (hours == 0)
        return QStringLiteral("%1 min").arg(minutes);
    return QStringLiteral("%1 h %2 min").arg(hours).arg(minutes);
}

} // namespace

QString firingHint(const QString& text, const QDateTime& now, const QLocale& locale)
{
    const QTime current(now.time().hour(), now.time().minute(), now.time().second());
    // An alarm fires on equal texts, so a text fires exactly when it reads back as itself.
    const QTime at = locale.toTime(text, longTimeFormat(locale));
    if (!at.isValid() || qmbbd::timeText(at, locale) != text)
        return QStringLiteral("never fires: the clock shows times like %1").arg(qmbbd::timeText(current, locale));

    int wait = current.secsTo(at);
    if (wait <= 0)
        wait += secondsPerDay;
    return QStringLiteral("fires at %1, in %2").arg(text, waitText(wait));
}

} // namespace qmbbd
