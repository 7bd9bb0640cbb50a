#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <utility>

namespace qmbbd {

// The digits of a time text as the time label's faces see them: groups of digits that stand together.
// The two read on every second are inline.

inline QChar zeroOf(QChar digit)
{
    return QChar(char16_t(digit.unicode() - digit.digitValue()));
}

// Digits that stand together in the text, left to right, as (first, size).
QList<std::pair<qsizetype, qsizetype>> digitGroups(const QString& text);

// The text with each group of digits (or only group `only`) reading the last digits of `number`, in the
// digits' own script.
QString withDigits(QString text, int number, qsizetype only = -1);

// The number the group of digits reads.
inline int numberAt(QStringView text, qsizetype first, qsizetype size)
{
    int number = 0;
    for (qsizetype i = first; i < first + size; ++i)
        number = number * 10 + text.at(i).digitValue();
    return number;
}

// The text reads `shape` (a text with each digit as 0) but for the digits' values.
inline bool sameShape(const QString& text, const QString& shape)
{
    if (text.size() != shape.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if ((c.isDigit() ? zeroOf(c) : c) != shape.at(i))
            return false;
    }
    return true;
}

} // namespace qmbbd
