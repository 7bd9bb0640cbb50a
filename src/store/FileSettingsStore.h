#pragma once

#include "store/SettingsStore.h"

#include <QHash>
#include <QObject>

namespace qmbbd {

// The store of this project's own on POSIX desktops: <configHome>/QM_BBD/<section>.conf, one
// key=value per line, readable and writable by hand.
class FileSettingsStore final : public QObject, public SettingsStore
{
    Q_OBJECT
public:
    FileSettingsStore(const QString& configHome, const QString& section);
    ~FileSettingsStore() override;

    QString read(const QString& key, const QString& defaultText) override;
    void write(const QString& key, const QString& text) override;
    void flush() override;

    QString filePath() const;

private:
    QString m_folder;
    QString m_path;
    QHash<QString, QString> m_values;
    QHash<QString, QString> m_pending;
};

} // namespace qmbbd
