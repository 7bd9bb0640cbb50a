#include "store/ConfFile.h"

namespace qmbbd {

ConfFile ConfFile::parse(const QByteArray& bytes)
{
    ConfFile file;
    QByteArrayView rest(bytes);
    if (rest.startsWith("\xEF\xBB\xBF"))
        rest = rest.sliced(3);
    while (!rest.isEmpty()) {
        const qsizetype end = rest.indexOf('\n');
        QByteArrayView line = end < 0 ? rest : rest.first(end);
        rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
        if (line.endsWith('\r'))
            line.chop(1);

        const qsizetype equals = line.indexOf('=');
        const QString key = equals < 0 ? QString() : QString::fromUtf8(line.first(equals)).trimmed();
        if (line.startsWith('#') || key.isEmpty()) {
            file.m_lines.append({QString(), QString(), line.toByteArray()});
            continue;
        }
        file.set(key, unescape(QString::fromUtf8(line.sliced(equals + 1))));
    }
    return file;
}

QByteArray ConfFile::serialize() const
{
    QByteArray out;
    for (const Line& line : m_lines) {
        if (line.key.isEmpty())
            out += line.raw;
        else
            out += line.key.toUtf8() + '=' + escape(line.value).toUtf8();
        out += '\n';
    }
    return out;
}

std::optional<QString> ConfFile::value(const QString& key) const
{
    const auto it = m_index.constFind(key);
    if (it == m_index.cend())
        return std::nullopt;
    return m_lines.at(*it).value;
}

void ConfFile::set(const QString& key, const QString& value)
{
    const auto it = m_index.constFind(key);
    if (it != m_index.cend()) {
        m_lines[*it].value = value;
        return;
    }
    m_index.insert(key, m_lines.size());
    m_lines.append({key, value, QByteArray()});
}

QHash<QString, QString> ConfFile::values() const
{
    QHash<QString, QString> all;
    all.reserve(m_index.size());
    for (auto it = m_index.cbegin(); it != m_index.cend(); ++it)
        all.insert(it.key(), m_lines.at(it.value()).value);
    return all;
}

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
            ++i;
        } else {
            // An unknown escape, or a lone backslash at the end, is taken literally.
            out += c;
        }
    }
    return out;
}

} // namespace qmbbd
