#pragma once

#include "platform/Launcher.h"

#include <QByteArray>

namespace qmbbd::posix {

// Splits `line` into words by the shell's rules (quotes, backslashes, ~, $NAME and ${NAME}, patterns)
// without running anything, then looks for the program as execvp would in `searchPath` (the value of
// PATH; null when PATH is unset). A line that needs a shell gives no words, the reason and its fix.
CommandCheck checkCommandLine(const QString& line, const QByteArray& searchPath);

// `text` as one word for the shell, in single quotes: a'b becomes 'a'\''b'.
QString shellQuoted(const QString& text);

// The C library's text for an errno value.
QString errnoText(int error);

} // namespace qmbbd::posix
