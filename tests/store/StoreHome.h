#pragma once

#include "store/FileSettingsStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <unistd.h>

namespace qmbbd::test {

inline const QString section = QStringLiteral("qm-bbd");

// A private config home per test; `open()` makes a store on it as a fresh start of the program would.
struct Home
{
    QTemporaryDir dir;
    QString config = dir.path() + QStringLiteral("/config");
    QString folder = config + QStringLiteral("/QM_BBD");
    QString file = folder + QStringLiteral("/qm-bbd.conf");
    std::unique_ptr<FileSettingsStore> open() const
    {
        return std::make_unique<FileSettingsStore>(config, section);
    }
    void makeFolder() const { QDir().mkpath(folder); }
};

// The text of a symbolic link, empty for anything else.
inline QByteArray linkText(const QString& path)
{
    char buffer[4096];
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), buffer, sizeof buffer);
    return n > 0 ? QByteArray(buffer, n) : QByteArray();
}

inline bool makeLink(const QString& text, const QString& path)
{
    return ::symlink(QFile::encodeName(text).constData(), QFile::encodeName(path).constData()) == 0;
}

} // namespace qmbbd::test
