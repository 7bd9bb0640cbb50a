#pragma once

#include <QString>
#include <memory>

namespace qmbbd {

// The per-user store of texts under application "QM_BBD" and a section named after the executable.
class SettingsStore
{
public:
    virtual ~SettingsStore() = default;
    // The stored text of `key`, or `defaultText` when the key is absent (a present empty text stays empty).
    virtual QString read(const QString& key, const QString& defaultText) = 0;
    // Stores `text` under `key`; a later read returns it at once. Writes made in one event handler
    // reach the disk together, before the program handles its next event.
    virtual void write(const QString& key, const QString& text) = 0;
    // Puts pending writes on disk now: for the end of the program or of the session, when nothing waits
    // on the event loop (it may wait a few seconds for another running copy).
    virtual void flush() = 0;
};

inline const QString applicationName = QStringLiteral("QM_BBD");

// The platform's store for `section`: the registry on Windows, the project's own file elsewhere.
std::unique_ptr<SettingsStore> openSettingsStore(const QString& section);

// Where that store keeps `section`: the settings file, or the registry key on Windows. One per user,
// section and settings folder.
QString settingsLocation(const QString& section);

} // namespace qmbbd
