#pragma once

#include <QByteArray>
#include <QString>

namespace qmbbd {

// Replaces the whole of a file at once: the new bytes go to a temporary file "<name>.tmp-XXXXXX" in the
// replaced file's folder, reach the disk there and are renamed over the old file, so that a reader, or a
// crash, finds the old file or the new one and never a part. The new file is its owner's alone (it may
// hold command lines that the program runs), whatever the old one allowed.
//
// A path that is a symbolic link stays one: the file it points to, through any chain of links, is
// replaced in that file's own folder (a rename cannot cross file systems); it need not exist yet.
//
// False with `error` when the file cannot be replaced: the old file is then as it was, and no temporary
// file is left.
bool writeAtomically(const QString& path, const QByteArray& bytes, QString& error);

// Removes the temporary files that a write cut short (a crash, a power cut) left beside `path` and
// beside the file it links to. Only while no other copy can be writing: a temporary file that another
// copy is writing right now is no leftover.
void removeLeftoverTemporaryFiles(const QString& path);

} // namespace qmbbd
