#pragma once

#include <QString>

namespace qmbbd {

// The file name without folder and without an executable extension: "/opt/qm-bbd" and
// "C:\x\qm-bbd.exe" both give "qm-bbd". The settings section is named after it.
QString executableBaseName(const QString& path);

// The base name of the running program.
QString runningExecutableBaseName();

} // namespace qmbbd
