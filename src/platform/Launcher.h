#pragma once

#include <QString>
#include <memory>

namespace qmbbd {

// Starts the user's command lines. The line is the user's own job: it is split into words and run
// directly, never handed to a shell.
class Launcher
{
public:
    virtual ~Launcher() = default;
    // Starts `commandLine` detached; `hidden` keeps it out of sight (no console window, standard
    // streams on the null device). Returns an empty text on success, otherwise the reason it failed.
    virtual QString start(const QString& commandLine, bool hidden) = 0;
};

// The backend of this platform.
std::unique_ptr<Launcher> makeLauncher();

// Starts a command and reports a failure as one line on standard error naming `who` ("alarm 3").
bool startCommand(Launcher& launcher, const QString& who, const QString& commandLine, bool hidden);

} // namespace qmbbd
