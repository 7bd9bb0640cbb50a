#pragma once

#include <QFont>
#include <QLocale>
#include <QStringList>
#include <functional>

class QFontMetricsF;

namespace qmbbd {

// The font itself when `fits` holds for it, otherwise the largest smaller size, in quarter points, for
// which it does (never below a legible minimum). Only the size changes; the control keeps its size.
QFont largestFittingFont(const QFont& font, const std::function<bool(const QFontMetricsF&)>& fits);

// The width a text takes in `metrics`: its advance or its ink, whichever is wider.
qreal textWidth(const QFontMetricsF& metrics, const QString& text);

// `font`, or the largest smaller size in which every text fits within `width` pixels.
QFont fontForTexts(const QFont& font, const QStringList& texts, qreal width);

// `font`, or the largest smaller size in which every text the clock can show in this region fits.
QFont fontForTimesOfDay(const QFont& font, const QLocale& locale, qreal width);

} // namespace qmbbd
