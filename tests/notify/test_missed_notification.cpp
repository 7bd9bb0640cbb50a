// The window of an alarm whose time passed while the clock was held up.
#include "NotifyTestSupport.h"

#include "notify/NotificationCenter.h"
#include "platform/kit/FontFit.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QLabel>
#include <QWindow>

using namespace qmbbd;
using namespace qmbbd::test;

namespace {

// Passed on as finished text: the title and the message line show it as it stands, without
// reformatting.
const QString due = QStringLiteral("7:30:00 AM");

// The alarm "Tea" of slot 4, its window opened and marked missed.
NotificationWindow* openMissed(NotifyFixture& f, const QString& message)
{
    // The slot is filled before open(), which loads the window from the table. The mark comes
    // last, on a window already loaded and shown.
    f.table.slot(4).name = QStringLiteral("Tea");
    f.table.slot(4).message = message;
    NotificationWindow* window = f.open(4);
    window->markMissed(due);
    return window;
}

} // namespace

// Covers a window marked as missed: its wording and layout, its stopped countdown and its command.
// The first three cases drive the window directly through NotifyFixture; the last two go through
// NotificationCenter, once with no window open and once with an on-time one already there.
class MissedNotificationTest : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void saysMissedInTheDesignedLayout_data();
    void saysMissedInTheDesignedLayout();
    void staysOpenKeepingTheStoredChoice_data();
    void staysOpenKeepingTheStoredChoice();
    void runNowStartsTheCommand_data();
    void runNowStartsTheCommand();
    void centerOpensItMarked();
    void centerMarksAnOpenWindow();
};

// The line is the due time followed by " - " and the message; an empty message drops the dash too.
// The long row puts the font shrinking to work.
void MissedNotificationTest::saysMissedInTheDesignedLayout_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("line");
    QTest::newRow("message") << QStringLiteral("Brew it")
                             << QStringLiteral("Missed at 7:30:00 AM - Brew it");
    QTest::newRow("no message") << QString() << QStringLiteral("Missed at 7:30:00 AM");
    QTest::newRow("long message")
        << QStringLiteral("Take the kettle off, warm the pot, three spoons")
        << QStringLiteral("Missed at 7:30:00 AM - Take the kettle off, warm the pot, three spoons");
}

void MissedNotificationTest::saysMissedInTheDesignedLayout()
{
    QFETCH(QString, message);
    QFETCH(QString, line);
    NotifyFixture onTime;
    // The same slot opened without the mark gives the sizes, places and font to compare with.
    onTime.open(4);
    NotifyFixture f;
    NotificationWindow* window = openMissed(f, message);

    QVERIFY(window->isMissed());
    QCOMPARE(window->windowTitle(),
             QStringLiteral("QM-BBD - V3 - !!! ALARM NOTIFICATION - !!! - Tea - missed at 7:30:00 AM"));
    QCOMPARE(f.control<QLabel>("ALARM_NOTIFICATION_LABEL")->text(), QStringLiteral("MISSED ALARM"));
    QCOMPARE(f.box("ALARM_NAME_TEXTBOX")->text(), QStringLiteral("Tea"));
    QLineEdit* box = f.box("ALARM_NOTIFICATION_MESSAGE_TEXTBOX");
    QCOMPARE(box->text(), line);
    // setText leaves the cursor at the end, which can scroll the start of a long line out of view;
    // position 0 keeps "Missed at" in sight.
    QCOMPARE(box->cursorPosition(), 0);
    QVERIFY(window->accessibleDescription().contains(line));
    // The same size and places as on time; the line shrinks its font until it shows in full.
    QCOMPARE(window->size(), onTime.window->size());
    QCOMPARE(box->geometry(), onTime.box("ALARM_NOTIFICATION_MESSAGE_TEXTBOX")->geometry());
    QVERIFY(box->font().pointSizeF() <=
            onTime.box("ALARM_NOTIFICATION_MESSAGE_TEXTBOX")->font().pointSizeF());
    QVERIFY2(textWidth(QFontMetricsF(box->font()), line) < box->width() - 4,
             qPrintable(box->font().toString()));
}

// A missed window opens unticked whatever is stored, so closing it must not simply save what the
// box shows. Left alone, a stored 1 is saved as 1; after two clicks the box is unticked as before,
// yet 0 is saved because the user has touched it.
void MissedNotificationTest::staysOpenKeepingTheStoredChoice_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("clicks"); // on Auto Close, in the missed window
    QTest::addColumn<QString>("saved");
    QTest::newRow("stored on, left alone") << QStringLiteral("1") << 0 << QStringLiteral("1");
    QTest::newRow("stored off, left alone") << QStringLiteral("0") << 0 << QStringLiteral("0");
    QTest::newRow("nothing stored, left alone") << QString() << 0 << QStringLiteral("0");
    QTest::newRow("stored off, ticked by the user") << QStringLiteral("0") << 1 << QStringLiteral("1");
    QTest::newRow("stored on, ticked and unticked by the user")
        << QStringLiteral("1") << 2 << QStringLiteral("0");
}

void MissedNotificationTest::staysOpenKeepingTheStoredChoice()
{
    QFETCH(QString, stored);
    QFETCH(int, clicks);
    QFETCH(QString, saved);
    NotifyFixture f;
    if (!stored.isNull())
        f.fakes.store.values.insert(QStringLiteral("ALARM_4_MESSAGE_AUTO_CLOSE_TICKBOX"), stored);
    openMissed(f, QStringLiteral("Brew it"));

    QVERIFY(!f.autoClose()->isChecked());
    QCOMPARE(f.countdownBox()->text(), QStringLiteral("OFF"));
    QVERIFY(!f.startStop()->isEnabled());
    // Twenty periods are more than the eleven ticks that close an on-time window. countdownPeriod
    // ticks only while the timer is active, so a countdown left running would close the window
    // here.
    for (int i = 0; i < 20; ++i)
        f.countdownPeriod();
    QVERIFY(!f.closed());

    for (int i = 0; i < clicks; ++i)
        f.autoClose()->click();
    QTest::mouseClick(f.button("OK_BUTTON"), Qt::LeftButton);
    QVERIFY(f.closed());
    // Closing writes the left position, the top position and then the Auto Close choice, so index
    // 2 is the choice. With fewer writes value() gives a default pair and the comparison fails
    // without reading past the end.
    QCOMPARE(f.fakes.store.writes.value(2),
             qMakePair(QStringLiteral("ALARM_4_MESSAGE_AUTO_CLOSE_TICKBOX"), saved));
}

void MissedNotificationTest::runNowStartsTheCommand_data()
{
    QTest::addColumn<bool>("runCommand");
    QTest::addColumn<bool>("runHidden");
    QTest::newRow("no command") << false << false;
    QTest::newRow("normal window") << true << false;
    QTest::newRow("hidden") << true << true;
}

void MissedNotificationTest::runNowStartsTheCommand()
{
    QFETCH(bool, runCommand);
    QFETCH(bool, runHidden);
    NotifyFixture f;
    f.table.slot(4).runCommand = runCommand;
    f.table.slot(4).runHidden = runHidden;
    f.table.slot(4).command = QStringLiteral("brew --strong");
    openMissed(f, QStringLiteral("Brew it"));
    QVERIFY(f.fakes.launcher.starts.isEmpty());
    QCOMPARE(f.button("RUN_NOW_BUTTON")->isEnabled(), runCommand);

    // In the row without a command the button is disabled and the click does nothing, though the
    // slot still holds a command text.
    QTest::mouseClick(f.button("RUN_NOW_BUTTON"), Qt::LeftButton);
    const QList<FakeLauncher::Start> expected{{QStringLiteral("brew --strong"), runHidden}};
    QCOMPARE(f.fakes.launcher.starts, runCommand ? expected : QList<FakeLauncher::Start>{});
    QVERIFY(!f.closed());
}

void MissedNotificationTest::centerOpensItMarked()
{
    FakeServices fakes;
    AlarmTable table;
    table.slot(6).name = QStringLiteral("Meeting");
    QWidget clock;
    NotificationCenter center(fakes.services(), table, &clock);
    center.showMissed(6, QStringLiteral("14:00:00"));
    NotificationWindow* window = center.window(6);
    QVERIFY(window && window->isVisible() && window->isMissed());
    QCOMPARE(window->windowTitle(),
             QStringLiteral("QM-BBD - V3 - !!! ALARM NOTIFICATION - !!! - Meeting - missed at 14:00:00"));
    QVERIFY(fakes.launcher.starts.isEmpty());
    // Deleted here, while the center, the clock and the fakes are still alive; locals go only at
    // the end of the function.
    delete window;
}

void MissedNotificationTest::centerMarksAnOpenWindow()
{
    FakeServices fakes;
    fakes.store.values.insert(QStringLiteral("ALARM_6_MESSAGE_AUTO_CLOSE_TICKBOX"), QStringLiteral("1"));
    AlarmTable table;
    QWidget clock;
    NotificationCenter center(fakes.services(), table, &clock);
    center.showSlot(6);
    QPointer<NotificationWindow> open = center.window(6);
    QVERIFY(!open->isMissed());
    // Remembered so the later comparison can show that marking an open window reads nothing more
    // from the store.
    const qsizetype reads = fakes.store.reads.size();

    center.showMissed(6, QStringLiteral("14:00:00"));
    QCOMPARE(center.window(6), open.data());
    QCOMPARE(clock.findChildren<NotificationWindow*>().size(), 1);
    QCOMPARE(fakes.store.reads.size(), reads);
    QVERIFY(open->isMissed());
    // Its countdown stops: a missed alarm's window waits for the user.
    for (int i = 0; i < 12; ++i)
        open->countdownTick();
    QVERIFY(open->isVisible());
    open->close();
    // Marking the window missed unticked Auto Close, but the user never did, so the stored 1
    // survives the close.
    QCOMPARE(fakes.store.values.value(QStringLiteral("ALARM_6_MESSAGE_AUTO_CLOSE_TICKBOX")),
             QStringLiteral("1"));
    delete open.data();
}

QTEST_MAIN(MissedNotificationTest)
#include "test_missed_notification.moc"
