#include "clock/AlarmScheduler.h"
#include "clock/ClockWindow.h"
#include "platform/Controls.h"
#include "platform/ExecutableName.h"
#include "platform/Launcher.h"
#include "platform/TimeSource.h"
#include "platform/WindowManager.h"
#include "store/SettingsStore.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    qmbbd::installFontSubstitutions();

    const auto store = qmbbd::openSettingsStore(qmbbd::runningExecutableBaseName());
    qmbbd::SystemTimeSource time;
    const auto launcher = qmbbd::makeLauncher();
    const auto windows = qmbbd::makeWindowManager();
    const qmbbd::Services services{*store, time, *launcher, *windows};

    qmbbd::ClockWindow clock(services);
    QObject::connect(&clock, &qmbbd::ClockWindow::secondShown, &clock.scheduler(),
                     &qmbbd::AlarmScheduler::onSecondShown);
    clock.load();
    clock.show();
    return app.exec();
}
