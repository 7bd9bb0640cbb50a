#include "store/FileSettingsStore.h"

#include <QDir>
#include <QFile>

namespace qmbbd {

// Placeholder: the real store (file format, locking, atomic replace) lands with the store work.
FileSettingsStore::FileSettingsStore(const QString& configHome, const QString& section)
    : m_folder(configHome + QStringLiteral("/QM_BBD")), m_path(m_folder + QLatin1Char('/') + section + QStringLiteral(".conf"))
{
}

FileSettingsStore::~FileSettingsStore()
{
    flush();
}

QString FileSettingsStore::read(const QString& key, const QString& defaultText)
{
    return m_values.value(key, defaultText);
}

void FileSettingsStore::write(const QString& key, const QString& text)
{
    m_values.insert(key, text);
    m_pending.insert(key, text);
}

void FileSettingsStore::flush()
{
    if (m_pending.isEmpty())
        return;
    m_pending.clear();
    QDir().mkpath(m_folder);
    QFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        file.write((it.key() + QLatin1Char('=') + it.value() + QLatin1Char('\n')).toUtf8());
}

QString FileSettingsStore::filePath() const
{
    return m_path;
}

} // namespace qmbbd
