#include "clock/AlarmScheduler.h"
#include "clock/ClockWindow.h"
#include "notify/NotificationCenter.h"
#include "platform/ExecutableName.h"
#include "platform/InstanceClaim.h"
#include "platform/Launcher.h"
#include "platform/Report.h"
#include "platform/Termination.h"
#include "platform/TimeSource.h"
#include "platform/WindowManager.h"
#include "platform/kit/Controls.h"
#include "platform/kit/SavesOnClose.h"
#include "settings/SettingsWindow.h"
#include "store/SettingsStore.h"

#include <QApplication>
#include <QDirIterator>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <utility>

namespace {

// On a Wayland session that also offers XWayland the clock runs through X11, where it can place itself
// and keep itself on top; a platform the user chose stays as chosen.
void preferXWayland()
{
    const bool wayland = qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ||
                         qgetenv("XDG_SESSION_TYPE") == QByteArrayLiteral("wayland");
    if (wayland && qEnvironmentVariableIsSet("DISPLAY") && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("xcb"));
}

// The clock repaints a small window every second; through shared memory each repaint costs a round
// trip to the X server, sent over the socket it costs none. A choice of the user's stays.
void avoidSharedMemoryRepaints()
{
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", QByteArrayLiteral("1"));
}

// The names a desktop matches the windows with (the desktop entry's StartupWMClass is the X11 class,
// whatever the executable is called).
void setDesktopIdentity()
{
    QGuiApplication::setApplicationName(QStringLiteral("qm-bbd"));
    QGuiApplication::setDesktopFileName(QStringLiteral(QMBBD_APP_ID));
}

// The program's icon on every window, those open included.
void setProgramIcon()
{
    QIcon icon;
    QDirIterator sizes(QStringLiteral(":/icons"), QDir::Files, QDirIterator::Subdirectories);
    while (sizes.hasNext()) {
        // Read as the PNGs they are: a reader left to guess loads every image format plugin to ask it first.
        QImageReader png(sizes.next(), "png");
        png.setAutoDetectImageFormat(false);
        icon.addPixmap(QPixmap::fromImage(png.read()));
    }
    QApplication::setWindowIcon(icon);
}

// The icon is the window manager's and the task bar's, not part of the clock's first frame: decoding it
// waits until the window has been exposed (and so painted), or half a second if it starts minimised.
class AfterFirstExpose : public QObject
{
public:
    AfterFirstExpose(QWindow* window, std::function<void()> then) : QObject(window), m_then(std::move(then))
    {
        window->installEventFilter(this);
        QTimer::singleShot(500, this, &AfterFirstExpose::run);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed())
            QTimer::singleShot(0, this, &AfterFirstExpose::run); // after the paint this expose starts
        return false;
    }

private:
    void run()
    {
        if (!m_then)
            return;
        parent()->removeEventFilter(this);
        std::exchange(m_then, nullptr)();
        deleteLater();
    }

    std::function<void()> m_then;
};

} // namespace

int main(int argc, char* argv[])
{
    // Made first: the commands it starts get the environment as the user started the clock, without
    // the settings below, which are the clock's own.
    const auto launcher = qmbbd::makeLauncher();
    preferXWayland();
    avoidSharedMemoryRepaints();
    QApplication app(argc, argv);
    setDesktopIdentity();

    // One clock per settings: a start whose settings already run hands over to that clock before it
    // opens the store or makes any window or timer.
    const QString section = qmbbd::runningExecutableBaseName();
    const QString location = qmbbd::settingsLocation(section);
    const auto claim = qmbbd::claimInstance(location);
    if (claim->state() == qmbbd::InstanceClaim::State::HeldElsewhere) {
        qmbbd::reportFailure(
            QStringLiteral("a clock with these settings already runs (%1); it is brought forward").arg(location));
        return 0;
    }
    if (claim->state() == qmbbd::InstanceClaim::State::HeldOutOfReach)
        return 0;

    qmbbd::installDesignFonts();
    const auto store = qmbbd::openSettingsStore(section);
    qmbbd::SystemTimeSource time;
    const auto windows = qmbbd::makeWindowManager();
    const qmbbd::Services services{*store, time, *launcher, *windows};

    qmbbd::ClockWindow clock(services);
    // Each firing slot's window opens over the clock, which it stays above.
    qmbbd::NotificationCenter notifications(services, clock.alarmTable(), &clock);
    QObject::connect(&clock.scheduler(), &qmbbd::AlarmScheduler::notificationRequested, &notifications,
                     &qmbbd::NotificationCenter::showSlot);
    // An alarm missed while the clock was held up (a suspend) shows its window; its command waits for
    // RUN NOW.
    QObject::connect(&clock.scheduler(), &qmbbd::AlarmScheduler::alarmMissed, &notifications,
                     [&notifications](int slot, qint64, const QString& dueText) {
                         notifications.showMissed(slot, dueText);
                     });
    QObject::connect(&clock, &qmbbd::ClockWindow::settingsRequested, &clock,
                     [&] { qmbbd::openSettingsWindow(services, clock); });
    // Shut-down and the end of the session close every window like its close box: each keeps what it
    // keeps on close, the clock its place.
    qmbbd::onTerminationRequest(&clock, [&clock] {
        qmbbd::closeEveryWindow(&clock);
        QCoreApplication::quit();
    });
    // At log-off the other open windows keep it too (the clock answers the request itself).
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, &clock, [&settings = *store] {
        qmbbd::saveEveryWindow();
        settings.flush();
    });
    claim->onForwardRequest(&clock, [&clock] { clock.comeForward(); });
    clock.load();
    clock.show();
    new AfterFirstExpose(clock.windowHandle(), setProgramIcon);
    return app.exec();
}
