#pragma once

#include <QString>

namespace qmbbd {

// How a stored or typed text appears in a failure line: in quotes, with line breaks, tabs and other
// control characters escaped so that the report stays one line, and cut to a readable length (with
// the full length said) so that a huge stored value cannot flood standard error.
QString quotedForReport(const QString& text);

// Writes "qm-bbd: <message>" to standard error as exactly one line.
void reportFailure(const QString& message);

} // namespace qmbbd
