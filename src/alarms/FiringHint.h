#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace qmbbd {

// The two ticks an alarm needs to fire, as the editor shows them.
struct AlarmSwitches
{
    bool alarm = true;
    bool master = true;
};

// What an alarm time text means on this clock: which switch keeps it from firing, or that the clock's
// text never takes this form (with an example of the form it does take), or when it fires next after
// `now`, daylight-saving changes included.
QString firingHint(const QString& text, AlarmSwitches switches, const QDateTime& now, const QLocale& locale);

// The first moment after `now` at which the clock shows the time of day `at`, or an invalid value.
QDateTime nextShowing(const QTime& at, const QDateTime& now);

} // namespace qmbbd
