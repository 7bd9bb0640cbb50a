/*
 * Backs the settings with a file store under the user's generic configuration folder; the caller
 * owns the returned store.
 */
#include "store/SettingsStore.h"

#include "store/FileSettingsStore.h"

#include <QStandardPaths>

namespace qmbbd {

std::unique_ptr<SettingsStore> openSettingsStore(const QString& section)
{
    return std::make_unique<FileSettingsStore>(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                                               section);
}

} // namespace qmbbd
