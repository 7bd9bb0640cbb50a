/*
 * Converts colours between packed numbers, QColor and text, and sets or reads them on widgets
 * through the palette. The setters copy the widget's current palette and change two roles of it,
 * so text and background can be set in either order without undoing each other; the getters read
 * back one role of each pair.
 */
#include "platform/kit/Colour.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>
#include <cmath>

namespace qmbbd {

QColor toQColor(ColourValue value)
{
    // 16776960 is 0xFFFF00: red 0, green 255, blue 255. Bits above the low 24 are dropped.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

ColourValue fromQColor(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    return ColourValue(rgb.red() | (rgb.green() << 8) | (rgb.blue() << 16));
}

QString colourText(ColourValue value)
{
    // The unsigned cast keeps a negative value to eight digits: -1 gives &HFFFFFFFF&.
    const QString digits = QStringLiteral("%1").arg(quint32(value), 8, 16, QLatin1Char('0')).toUpper();
    return QStringLiteral("&H") + digits + QLatin1Char('&');
}

std::optional<ColourValue> parseColourText(const QString& text)
{
    qint64 number = 0;
    int digits = 0;
    qsizetype start = 0;
    while (start < text.size() && text.at(start).isSpace())
        ++start;
    if (QStringView(text).sliced(start).startsWith(QLatin1String("&H"), Qt::CaseInsensitive)) {
        for (qsizetype i = start + 2; i < text.size(); ++i) {
            const char c = text.at(i).toLatin1();
            int digit = -1;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            if (digit < 0)
                break;
            number = number * 16 + digit;
            // Stops a long run of digits before it overflows the number; a smaller excess such as
            // &H1000000 is turned down by the last check.
            if (number > 0xFFFFFFFFLL)
                return std::nullopt;
            ++digits;
        }
    } else {
        // A leading decimal number, with a fraction rounded halves-to-even as a whole-number conversion does.
        const auto isDigit = [&](qsizetype i) {
            return i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9');
        };
        qsizetype end = start;
        while (isDigit(end))
            ++end;
        digits = int(end - start);
        // A point counts only with a digit after it: "12." reads as 12, while ".5" has no leading
        // digit and is no colour.
        if (digits > 0 && end < text.size() && text.at(end) == QLatin1Char('.') && isDigit(end + 1)) {
            end += 2;
            while (isDigit(end))
                ++end;
        }
        if (digits > 0) {
            const double rounded = std::nearbyint(QStringView(text).sliced(start, end - start).toDouble());
            // 16777215.5 rounds to the even 16777216 and is refused. The test is made on the
            // double, since a huge one would not fit in a qint64.
            if (rounded > double(0xFFFFFF))
                return std::nullopt;
            number = qint64(rounded);
        }
    }
    if (digits == 0 || number > 0xFFFFFF)
        return std::nullopt;
    return ColourValue(number);
}

void setColours(QWidget* widget, ColourValue text, ColourValue background)
{
    setTextColour(widget, text);
    setBackgroundColour(widget, background);
}

void setTextColour(QWidget* widget, ColourValue text)
{
    // Labels draw with WindowText, text boxes with Text; setting both serves either.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, toQColor(text));
    palette.setColor(QPalette::Text, toQColor(text));
    widget->setPalette(palette);
}

void setBackgroundColour(QWidget* widget, ColourValue background)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, toQColor(background));
    palette.setColor(QPalette::Base, toQColor(background));
    widget->setPalette(palette);
    // Without this a label would leave its Window colour unpainted.
    widget->setAutoFillBackground(true);
}

ColourValue textColour(const QWidget* widget)
{
    return fromQColor(widget->palette().color(QPalette::WindowText));
}

ColourValue backgroundColour(const QWidget* widget)
{
    return fromQColor(widget->palette().color(QPalette::Window));
}

ColourValue systemWindowBackground()
{
    return fromQColor(QApplication::palette().color(QPalette::Base));
}

} // namespace qmbbd
