#pragma once

#include <QFile>
#include <QHash>
#include <QString>

namespace qmbbd::test {

// The raw bytes of a file, empty when it cannot be read.
inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The key=value lines of a settings file as a test reads them by hand (values without escapes).
inline QHash<QString, QString> filePairs(const QString& path)
{
    QHash<QString, QString> pairs;
    for (const QByteArray& line : fileBytes(path).split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals > 0 && !line.startsWith('#'))
            pairs.insert(QString::fromUtf8(line.left(equals)), QString::fromUtf8(line.mid(equals + 1)));
    }
    return pairs;
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace qmbbd::test
