#pragma once

#include <QFont>
#include <QLocale>

class QLabel;

namespace qmbbd {

// The time label's designed font, "Arial" 26.25 pt bold.
QFont designTimeFont();

// The time label's font for this region: the designed font where the widest text of the day fits the
// label, otherwise the largest smaller size that does. The label keeps its place and size.
QFont timeLabelFont(const QLabel* label, const QLocale& locale);

// Gives the label that font; chosen at load and again when the region changes.
void fitTimeLabelFont(QLabel* label, const QLocale& locale);

} // namespace qmbbd
