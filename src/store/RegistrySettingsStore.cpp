// The Windows backend: the per-user registry through QSettings' native format,
// HKEY_CURRENT_USER\Software\QM_BBD\<section>.
#include "store/SettingsStore.h"

#include "platform/Report.h"

#include <QSettings>

namespace qmbbd {

namespace {

class RegistrySettingsStore final : public SettingsStore
{
public:
    explicit RegistrySettingsStore(const QString& section)
        : m_settings(QSettings::NativeFormat, QSettings::UserScope, applicationName, section)
    {
    }

    QString read(const QString& key, const QString& defaultText) override
    {
        return m_settings.value(key, defaultText).toString();
    }

    void write(const QString& key, const QString& text) override { m_settings.setValue(key, text); }

    void flush() override
    {
        m_settings.sync();
        // Said once: at log-off the clock's flush and the other windows' follow each other.
        if (m_settings.status() == QSettings::AccessError && !m_reported) {
            reportFailure(QStringLiteral("settings could not be saved to the registry key %1")
                              .arg(m_settings.fileName()));
            m_reported = true;
        }
    }

private:
    QSettings m_settings;
    bool m_reported = false;
};

} // namespace

std::unique_ptr<SettingsStore> openSettingsStore(const QString& section)
{
    return std::make_unique<RegistrySettingsStore>(section);
}

QString settingsLocation(const QString& section)
{
    return QStringLiteral("HKEY_CURRENT_USER\\Software\\") + applicationName + QLatin1Char('\\') + section;
}

} // namespace qmbbd
