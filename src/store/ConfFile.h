#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace qmbbd {

// The text of one settings file: "key=value" lines, the value being everything after the first "=",
// with "\\", "\n" and "\r" standing for a backslash and the two line breaks.
//
// The file is also the user's: every line the program does not change is written back byte for byte
// (comments, blank lines, hand-made junk, bytes that are not UTF-8, a key given twice, CR LF line ends,
// a byte-order mark). Only the line that holds a written key changes, and only after its "=".
class ConfFile
{
public:
    // Reads as much as it can: a leading byte-order mark, CR LF line ends, lines without "=" and
    // unknown escapes are all accepted; a key given twice takes its value from the last line.
    static ConfFile parse(const QByteArray& bytes);
    QByteArray serialize() const;

    std::optional<QString> value(const QString& key) const;
    // Replaces the value in the key's last line, the one in effect, or appends a line with the file's
    // own line end.
    void set(const QString& key, const QString& value);
    QHash<QString, QString> values() const;

    // A key this format can hold: not empty, no "=" or line break, no surrounding spaces, no leading "#".
    static bool isStorableKey(const QString& key);

    static QString escape(const QString& value);
    static QString unescape(const QString& stored);

private:
    struct Line
    {
        QByteArray text;        // without its line end
        QByteArray end;         // "\n", "\r\n", or empty for a last line without one
        qsizetype valueAt = -1; // where the value starts in `text`; -1 for a line that holds no pair
    };
    static QString valueOf(const Line& line);
    QByteArray newLineEnd() const;

    QByteArray m_byteOrderMark;
    QList<Line> m_lines;
    QHash<QString, qsizetype> m_index; // each key's last line
};

} // namespace qmbbd
