#pragma once

#include <QString>

namespace qmbbd::posix {

// Makes `folder` if it is missing, readable by the user alone, and so each missing folder above it, as
// the XDG base directories should be. False with `error` when one cannot be made.
bool makePrivateFolder(const QString& folder, QString& error);

} // namespace qmbbd::posix
