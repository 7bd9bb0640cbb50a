#include "platform/Launcher.h"

#include "platform/win32/Win32Launch.h"

namespace qmbbd {

// CreateProcessW with the line as typed: Qt's startDetached would re-quote the arguments and
// hide console programs.
class Win32Launcher final : public Launcher
{
  public:
    CommandCheck check(const QString& commandLine) const override
    {
        // Windows finds the program from the line itself, as CreateProcessW does when it starts.
        CommandCheck result;
        result.program = commandLine;
        result.problem = QString::fromStdString(win32::commandLineProblem(commandLine.toStdString()));
        return result;
    }

    QString start(const QString& commandLine, bool hidden) override
    {
        return QString::fromStdString(
            win32::startCommandLine(commandLine.toStdString(), hidden, m_environment));
    }

  private:
    // As the program was started, before it made settings for itself: the user's commands get this.
    const std::wstring m_environment = win32::environmentBlock();
};

std::unique_ptr<Launcher> makeLauncher()
{
    return std::make_unique<Win32Launcher>();
}

} // namespace qmbbd
