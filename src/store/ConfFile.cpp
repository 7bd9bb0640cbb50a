/*
 * Turns the bytes of a settings file into lines and back, with an index from each key to the line
 * that gives its value. parse() keeps each line's raw text and line end apart, so serialize() can
 * join them into the same bytes. set() alters or appends a line and keeps the index in step, while
 * value() and values() decode from the raw text on demand.
 */
#include "store/ConfFile.h"

namespace qmbbd {

namespace {

const QByteArray lf = QByteArrayLiteral("\n");
const QByteArray crlf = QByteArrayLiteral("\r\n");

} // namespace

ConfFile ConfFile::parse(const QByteArray& bytes)
{
    ConfFile file;
    QByteArrayView rest(bytes);
    if (rest.startsWith("\xEF\xBB\xBF")) {
        file.m_byteOrderMark = rest.first(3).toByteArray();
        rest = rest.sliced(3);
    }
    // A final line break does not start another line: "a=1\n" gives one line, and "a=1\nb=2" gives
    // two, the second with an empty end.
    while (!rest.isEmpty()) {
        const qsizetype end = rest.indexOf('\n');
        QByteArrayView text = end < 0 ? rest : rest.first(end);
        rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
        Line line;
        // A CR counts as part of the line end only before an LF. On a last line without an LF it
        // stays in the text, so nothing is lost on writing back.
        if (end >= 0 && text.endsWith('\r')) {
            text.chop(1);
            line.end = crlf;
        } else if (end >= 0) {
            line.end = lf;
        }
        line.text = text.toByteArray();

        const qsizetype equals = text.indexOf('=');
        // Only a "#" in the very first byte makes a comment. Spaces around the key are dropped but
        // those after "=" belong to the value: " a = b" gives the key "a" and the value " b".
        if (equals >= 0 && !text.startsWith('#')) {
            const QString key = QString::fromUtf8(text.first(equals)).trimmed();
            if (!key.isEmpty()) {
                line.valueAt = equals + 1;
                // Runs before the append, when size() is the position the line is about to take; a
                // repeated key overwrites its earlier entry.
                file.m_index.insert(key, file.m_lines.size());
            }
        }
        file.m_lines.append(std::move(line));
    }
    return file;
}

QByteArray ConfFile::serialize() const
{
    qsizetype size = m_byteOrderMark.size();
    for (const Line& line : m_lines)
        size += line.text.size() + line.end.size();
    QByteArray out;
    out.reserve(size);
    out += m_byteOrderMark;
    for (const Line& line : m_lines) {
        out += line.text;
        out += line.end;
    }
    return out;
}

QString ConfFile::valueOf(const Line& line)
{
    return unescape(QString::fromUtf8(QByteArrayView(line.text).sliced(line.valueAt)));
}

std::optional<QString> ConfFile::value(const QString& key) const
{
    const auto it = m_index.constFind(key);
    if (it == m_index.cend())
        return std::nullopt;
    return valueOf(m_lines.at(*it));
}

QByteArray ConfFile::newLineEnd() const
{
    // The end of the last line that has one: a file kept with CR LF stays so.
    for (auto it = m_lines.crbegin(); it != m_lines.crend(); ++it) {
        if (!it->end.isEmpty())
            return it->end;
    }
    return lf;
}

// Expects a key that passes isStorableKey(); it does not check. With a "=" in the key, the next
// parse() would split the line too early.
void ConfFile::set(const QString& key, const QString& value)
{
    const QByteArray stored = escape(value).toUtf8();
    const auto it = m_index.constFind(key);
    if (it != m_index.cend()) {
        // The key as the user spelled it (spaces around it included) stays.
        Line& line = m_lines[*it];
        line.text = line.text.first(line.valueAt) + stored;
        return;
    }
    // Without this, the new pair would run on from an unfinished last line: "a=1" and "b=2" would
    // become "a=1b=2".
    if (!m_lines.isEmpty() && m_lines.last().end.isEmpty())
        m_lines.last().end = newLineEnd();
    const QByteArray name = key.toUtf8();
    m_index.insert(key, m_lines.size());
    // valueAt counts UTF-8 bytes, not characters, so it comes from the encoded name.
    m_lines.append({name + '=' + stored, newLineEnd(), name.size() + 1});
}

QHash<QString, QString> ConfFile::values() const
{
    QHash<QString, QString> all;
    all.reserve(m_index.size());
    for (auto it = m_index.cbegin(); it != m_index.cend(); ++it)
        all.insert(it.key(), valueOf(m_lines.at(it.value())));
    return all;
}

// Each condition mirrors something parse() does to a key: trimming, skipping comments, cutting at
// "=" and splitting at line breaks.
bool ConfFile::isStorableKey(const QString& key)
{
    return !key.isEmpty() && key == key.trimmed() && !key.startsWith(QLatin1Char('#'))
           && !key.contains(QLatin1Char('=')) && !key.contains(QLatin1Char('\n')) && !key.contains(QLatin1Char('\r'));
}

QString ConfFile::escape(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        // Doubling the backslash keeps a real one apart from an escape: C:\new is stored as
        // C:\\new, and unescape() takes the pair as one backslash and leaves the n alone.
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else if (c == QLatin1Char('\r'))
            out += QLatin1String("\\r");
        else
            out += c;
    }
    return out;
}

QString ConfFile::unescape(const QString& stored)
{
    QString out;
    out.reserve(stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const QChar c = stored.at(i);
        const QChar next = i + 1 < stored.size() ? stored.at(i + 1) : QChar();
        if (c == QLatin1Char('\\') && (next == QLatin1Char('\\') || next == QLatin1Char('n') || next == QLatin1Char('r'))) {
            out += next == QLatin1Char('n') ? QLatin1Char('\n') : next == QLatin1Char('r') ? QLatin1Char('\r') : next;
            // Skips the second character of the pair, so that it cannot begin another escape.
            ++i;
        } else {
            // An unknown escape, or a lone backslash at the end, is taken literally.
            out += c;
        }
    }
    return out;
}

} // namespace qmbbd
