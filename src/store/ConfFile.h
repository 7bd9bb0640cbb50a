#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace qmbbd {

// The text of one settings file: "key=value" lines, the value being everything after the first "=",
// with "\\", "\n" and "\r" standing for a backslash and the two line breaks. Lines that hold no pair
// (comments starting with "#", blank lines, hand-made junk) are kept as they are, so that rewriting
// the file never drops what a user put there.
class ConfFile
{
public:
    // Reads as much as it can: a leading byte-order mark, CR LF line ends, lines without "=" and
    // unknown escapes are all accepted; a key given twice keeps its last value.
    static ConfFile parse(const QByteArray& bytes);
    QByteArray serialize() const;

    std::optional<QString> value(const QString& key) const;
    // Replaces the key's value in place, or appends the key.
    void set(const QString& key, const QString& value);
    QHash<QString, QString> values() const;

    // A key this format can hold: not empty, no "=" or line break, no surrounding spaces, no leading "#".
    static bool isStorableKey(const QString& key);

    static QString escape(const QString& value);
    static QString unescape(const QString& stored);

private:
    struct Line
    {
        QString key; // empty for a line that holds no pair
        QString value;
        QByteArray raw; // the line as found, for lines that hold no pair
    };
    QList<Line> m_lines;
    QHash<QString, qsizetype> m_index;
};

} // namespace qmbbd
