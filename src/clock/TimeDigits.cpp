#include "clock/TimeDigits.h"

namespace qmbbd {

QList<std::pair<qsizetype, qsizetype>> digitGroups(const QString& text)
{
    QList<std::pair<qsizetype, qsizetype>> groups;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text.at(i).isDigit())
            continue;
        if (!groups.isEmpty() && groups.last().first + groups.last().second == i)
            ++groups.last().second;
        else
            groups.append({i, 1});
    }
    return groups;
}

QString withDigits(QString text, int number, qsizetype only)
{
    const auto groups = digitGroups(text);
    for (qsizetype g = 0; g < groups.size(); ++g) {
        if (only >= 0 && g != only)
            continue;
        const auto [first, size] = groups[g];
        int rest = number;
        for (qsizetype i = first + size - 1; i >= first; --i, rest /= 10)
            text[i] = QChar(char16_t(zeroOf(text.at(i)).unicode() + rest % 10));
    }
    return text;
}

} // namespace qmbbd
