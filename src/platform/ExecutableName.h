#pragma once

#include <QString>

namespace qmbbd {

// The file name without its folder, as POSIX systems name a program: "/opt/qm-bbd" gives "qm-bbd" and
// "./clock.v2" gives "clock.v2"; nothing is stripped. The settings section is named after it.
QString executableBaseName(const QString& path);

// The base name of the running program: on POSIX systems of the name it was started by (argv[0]), so a
// symbolic link with a name of its own keeps settings of its own; on Windows of its file, without ".exe".
QString runningExecutableBaseName();

} // namespace qmbbd
