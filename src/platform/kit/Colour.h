#pragma once

#include <QColor>
#include <QString>
#include <optional>

class QWidget;

namespace qmbbd {

// A colour as the store and the design hold it: 0x00BBGGRR, red in the low byte.
using ColourValue = qint32;

inline constexpr ColourValue black = 0;
inline constexpr ColourValue green = 65280;
inline constexpr ColourValue red = 255;
inline constexpr ColourValue yellow = 65535;
inline constexpr ColourValue cyan = 16776960;
inline constexpr ColourValue lightGrey = 14737632;

QColor toQColor(ColourValue value);
ColourValue fromQColor(const QColor& colour);

// "&H0000FF00&" for 65280.
QString colourText(ColourValue value);

// The leading number of a text: "&H" starts hexadecimal digits that end at the first other character,
// otherwise a leading decimal number. No number, or a value outside 0..0xFFFFFF, is no colour.
std::optional<ColourValue> parseColourText(const QString& text);

// Text and background colour of a label or text box; also turns on background filling.
void setColours(QWidget* widget, ColourValue text, ColourValue background);
void setTextColour(QWidget* widget, ColourValue text);
void setBackgroundColour(QWidget* widget, ColourValue background);
ColourValue textColour(const QWidget* widget);
ColourValue backgroundColour(const QWidget* widget);
// The system's window-background colour for usable text boxes.
ColourValue systemWindowBackground();

} // namespace qmbbd
