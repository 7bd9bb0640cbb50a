#pragma once

#include <QString>
#include <QStringList>
#include <memory>

namespace qmbbd {

// What a command line would start, as the launcher finds it at this moment.
struct CommandCheck
{
    // The program name as written and its arguments; empty when the line cannot be split, and on
    // systems that hand the line to the program as typed.
    QStringList words;
    // The program that would run: where it was found (or where it was found wanting, with `problem`);
    // on systems that split nothing, the line as typed.
    QString program;
    // Why the line cannot start, and a line that would, when there is one; both empty when it can.
    QString problem;
    QString fix;

    bool canStart() const { return problem.isEmpty(); }
    // The reason in one line: "foo: not found on PATH", "needs a shell; write: sh -c 'a; b'".
    QString reason() const;
};

// Starts the user's command lines. The line is the user's own job: it is run directly, never through a
// shell the user did not write into it.
class Launcher
{
  public:
    virtual ~Launcher() = default;
    // What `commandLine` would start now, or why it cannot: start() makes this same check.
    virtual CommandCheck check(const QString& commandLine) const = 0;
    // Starts `commandLine` detached; `hidden` keeps it out of sight (no console window, standard
    // streams on the null device). Returns an empty text on success, otherwise the reason it failed.
    virtual QString start(const QString& commandLine, bool hidden) = 0;
};

// The backend of this platform. It keeps the environment as it is at this call for every command it
// starts, so make it before the program changes its own.
std::unique_ptr<Launcher> makeLauncher();

// Starts a command and reports a failure as one line on standard error naming `who` ("alarm 3").
bool startCommand(Launcher& launcher, const QString& who, const QString& commandLine, bool hidden);

} // namespace qmbbd
