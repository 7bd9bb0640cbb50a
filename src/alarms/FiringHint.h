#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace qmbbd {

// What an alarm time text means on this clock: when it fires next after `now`, or that the clock's
// text never takes this form, with an example of the form it does take.
QString firingHint(const QString& text, const QDateTime& now, const QLocale& locale);

} // namespace qmbbd
