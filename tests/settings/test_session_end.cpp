// The end of the program or the session with windows open: each keeps what its own close box keeps.
#include "Helpers.h"
#include "alarms/AlarmSettingsWindow.h"
#include "model/AlarmTable.h"
#include "notify/NotificationCenter.h"
#include "notify/NotificationWindow.h"
#include "platform/kit/SavesOnClose.h"
#include "settings/SettingsWindow.h"
#include "store/WindowPlacement.h"

#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace qmbbd;
using qmbbd::test::names;

namespace {

QWidget* openWindow(const QString& name)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window->objectName() == name && window->isVisible())
            return window;
    }
    return nullptr;
}

QList<QPointer<QWidget>> visibleWindows()
{
    QList<QPointer<QWidget>> visible;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window->isVisible())
            visible.append(window);
    }
    return visible;
}

// Moves a window somewhere its load did not put it.
void moveAway(QWidget* window, int step)
{
    window->move(window->pos() + QPoint(40 * step, 20 * step));
}

} // namespace

class SessionEndTest : public QObject
{
    Q_OBJECT

  private:
    std::unique_ptr<test::ClockBench> bench;
    std::unique_ptr<NotificationCenter> notifications;

    // Opens the windows the row names over the clock and moves each from where it opened; slot 3's
    // notification opens with Auto Close ticked, which is then unticked. Returns each window's placement
    // prefix with the place it was moved to.
    QMap<QString, WindowPlacement> openWindows(const QStringList& windows)
    {
        Services services = bench->fakes.services();
        bench->fakes.store.values.insert(QStringLiteral("ALARM_3_MESSAGE_AUTO_CLOSE_TICKBOX"),
                                         QStringLiteral("1"));
        SettingsWindow* settings = openSettingsWindow(services, bench->clock);
        moveAway(settings, 1);
        QMap<QString, WindowPlacement> moved;
        for (const QString& name : windows) {
            QString prefix;
            if (name == QLatin1String("colours")) {
                settings->findChild<QPushButton*>(QStringLiteral("COLORS_BUTTON"))->click();
                prefix = QStringLiteral("COLORS-WINDOW");
            } else if (name == QLatin1String("editor")) {
                settings->findChild<QPushButton*>(QStringLiteral("ALARM_SETTINGS_BUTTON"))->click();
                prefix = QStringLiteral("ALARM-SETTINGS");
            } else if (name == QLatin1String("test window")) {
                openWindow(QStringLiteral("QM_BBD_ALARM_SETTINGS"))
                    ->findChild<QPushButton*>(QStringLiteral("TEST_ALARM_WINDOW_BUTTON"))
                    ->click();
                prefix = QStringLiteral("ALARM-TEST-NOTIFICATION-MESSAGE");
            } else {
                notifications->showSlot(3);
                notifications->window(3)
                    ->findChild<QCheckBox*>(QStringLiteral("ALARM_MESSAGE_AUTO_CLOSE_TICKBOX"))
                    ->setChecked(false);
                prefix = QStringLiteral("ALARM_3-NOTIFICATION-MESSAGE");
            }
            QWidget* window = QApplication::activeModalWidget();
            moveAway(window, int(moved.size()) + 2);
            moved.insert(prefix, currentPlacement(window));
        }
        bench->fakes.store.writes.clear();
        return moved;
    }

    QString stored(const QString& key) const { return bench->fakes.store.values.value(key); }

    // The stored places are the ones the windows were moved to, and the notification's choice is kept.
    void compareKept(const QMap<QString, WindowPlacement>& moved)
    {
        for (auto it = moved.cbegin(); it != moved.cend(); ++it) {
            QCOMPARE(stored(it.key() + QStringLiteral("-Left")), QString::number(it.value().left));
            QCOMPARE(stored(it.key() + QStringLiteral("-Top")), QString::number(it.value().top));
            QVERIFY(stored(it.key() + QStringLiteral("-Left")) != QStringLiteral("1000"));
        }
        if (moved.contains(QStringLiteral("ALARM_3-NOTIFICATION-MESSAGE")))
            QCOMPARE(stored(QStringLiteral("ALARM_3_MESSAGE_AUTO_CLOSE_TICKBOX")), QStringLiteral("0"));
    }

  private Q_SLOTS:
    void init()
    {
        bench = std::make_unique<test::ClockBench>();
        bench->clock.show();
        notifications = std::make_unique<NotificationCenter>(bench->fakes.services(),
                                                             bench->clock.alarmTable(), &bench->clock);
    }
    void cleanup()
    {
        notifications.reset();
        bench.reset();
    }

    void everyWindowKeepsWhatItsCloseKeeps_data()
    {
        QTest::addColumn<QStringList>("windows");
        QTest::addColumn<QStringList>("written");
        // Written as the windows close, the last shown first; the settings window keeps nothing on close.
        QTest::newRow("editor, its test window and a notification over them")
            << names({"editor", "test window", "notification"})
            << names({"ALARM_3-NOTIFICATION-MESSAGE-Left", "ALARM_3-NOTIFICATION-MESSAGE-Top",
                      "ALARM_3_MESSAGE_AUTO_CLOSE_TICKBOX", "ALARM-TEST-NOTIFICATION-MESSAGE-Left",
                      "ALARM-TEST-NOTIFICATION-MESSAGE-Top", "ALARM-SETTINGS-Left", "ALARM-SETTINGS-Top"});
        QTest::newRow("colours window")
            << names({"colours"}) << names({"COLORS-WINDOW-Left", "COLORS-WINDOW-Top"});
        QTest::newRow("a notification alone")
            << names({"notification"})
            << names({"ALARM_3-NOTIFICATION-MESSAGE-Left", "ALARM_3-NOTIFICATION-MESSAGE-Top",
                      "ALARM_3_MESSAGE_AUTO_CLOSE_TICKBOX"});
    }

    // A request to end the program (a signal) closes them all, then the clock.
    void everyWindowKeepsWhatItsCloseKeeps()
    {
        QFETCH(QStringList, windows);
        QFETCH(QStringList, written);
        const QMap<QString, WindowPlacement> moved = openWindows(windows);
        const QList<QPointer<QWidget>> open = visibleWindows();
        QCOMPARE(open.size(), windows.size() + 2);
        const WindowPlacement clockPlace = currentPlacement(&bench->clock);

        closeEveryWindow(&bench->clock);

        QCOMPARE(bench->fakes.store.writtenKeys(), written + names({"CLOCK-MAIN-Left", "CLOCK-MAIN-Top"}));
        compareKept(moved);
        QCOMPARE(stored(QStringLiteral("CLOCK-MAIN-Left")), QString::number(clockPlace.left));
        for (const QPointer<QWidget>& guarded : open) {
            const QWidget* window = guarded.data(); // read once: each read may find the window gone
            QVERIFY(!window || !window->isVisible());
        }
    }

    // The session manager's request at log-off: the same writes, but every window stays open (the log-off
    // may be cancelled). The clock answers that request itself.
    void atLogOffEveryWindowKeepsItWithoutClosing_data() { everyWindowKeepsWhatItsCloseKeeps_data(); }
    void atLogOffEveryWindowKeepsItWithoutClosing()
    {
        QFETCH(QStringList, windows);
        QFETCH(QStringList, written);
        const QMap<QString, WindowPlacement> moved = openWindows(windows);
        const qsizetype openBefore = visibleWindows().size();

        saveEveryWindow();

        // Top-level windows come in no fixed order; what each one writes is fixed.
        QStringList keys = bench->fakes.store.writtenKeys();
        keys.sort();
        written.sort();
        QCOMPARE(keys, written);
        compareKept(moved);
        QCOMPARE(visibleWindows().size(), openBefore);
    }
};

QTEST_MAIN(SessionEndTest)
#include "test_session_end.moc"
