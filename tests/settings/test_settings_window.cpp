#include "Helpers.h"
#include "clock/ClockWindow.h"
#include "platform/kit/Twips.h"
#include "settings/SettingsWindow.h"
#include "store/WindowPlacement.h"
#include "support/Fakes.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace qmbbd;
using qmbbd::test::FakeServices;

using qmbbd::test::names;
using qmbbd::test::Writes;
using qmbbd::test::writes;

class SettingsWindowTest : public QObject
{
    Q_OBJECT

  private:
    std::unique_ptr<qmbbd::test::ClockBench> bench;
    FakeServices* fakes = nullptr;
    ClockWindow* clock = nullptr;

    SettingsWindow* open()
    {
        SettingsWindow* window = openSettingsWindow(fakes->services(), *clock);
        window->activateWindow();
        return window;
    }
    QCheckBox* tick(QWidget* window) const
    {
        return window->findChild<QCheckBox*>(QStringLiteral("AlwaysOnTop_TICKBOX"));
    }
    QPushButton* button(QWidget* window, const char* name) const
    {
        return window->findChild<QPushButton*>(QString::fromLatin1(name));
    }

  private Q_SLOTS:
    void init()
    {
        bench = std::make_unique<qmbbd::test::ClockBench>();
        fakes = &bench->fakes;
        clock = &bench->clock;
    }
    void cleanup() { bench.reset(); }

    void window()
    {
        SettingsWindow* w = open();
        QCOMPARE(w->objectName(), QStringLiteral("QM_BBD_SETTINGS"));
        QCOMPARE(w->windowTitle(), QStringLiteral("QM - BBD - V3 - SETTINGS"));
        QCOMPARE(w->windowModality(), Qt::ApplicationModal);
        QCOMPARE(w->parentWidget(), clock);
        QVERIFY(w->isVisible());
        QVERIFY(!(w->windowFlags() & Qt::WindowMinMaxButtonsHint));
        QVERIFY(w->windowFlags() & Qt::WindowCloseButtonHint);
        QCOMPARE(w->minimumSize(), w->maximumSize());
        const WindowPlacement p = currentPlacement(w);
        QCOMPARE(p.left, 1000.0f);
        QCOMPARE(p.top, 1000.0f);
        // The designed client area, whatever frame the window manager draws.
        QCOMPARE(w->size(), QSize(561, 117));
        QCOMPARE(fakes->store.reads.mid(0, 5),
                 names({"MAIN-SETTINGS-Left", "MAIN-SETTINGS-Top", "MAIN-SETTINGS-Width",
                        "MAIN-SETTINGS-Height", "AlwaysOnTop_TICKBOX"}));
    }

    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("enabled");
        auto row = [](const char* name, const char* caption, int l, int t, int w, int h, bool shown = true,
                      bool enabled = true) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(caption)
                                << twipsRect(l, t, w, h) << shown << enabled;
        };
        row("QM_BBD_TITLE_1", "QUILLOW-MARSHEN", 120, 120, 2295, 315);
        row("QM_BBD_TITLE_2", "BIM-BAM-DIAL", 2520, 120, 2415, 315);
        row("QM_BBD_TITLE_3", "QM-BBD", 5040, 120, 1455, 315);
        row("QM_BBD_VERSION", "Version 3.0", 6600, 120, 1695, 315);
        row("QM_BBD_CREATOR", "Made by QUILLOW-MARSHEN", 120, 480, 4815, 315);
        row("NOTICE_LABEL", "BIM-BAM-DIAL desk clock", 5040, 480, 3135, 315);
        row("COLORS_BUTTON", "Clock Colors", 240, 1080, 1695, 375);
        row("AlwaysOnTop_TICKBOX", "Always On Top", 2280, 1080, 1455, 375);
        row("ALARM_SETTINGS_BUTTON", "Alarm Settings", 4080, 1080, 1815, 375);
        row("OK_BUTTON", "OK", 6240, 960, 1935, 615);
        row("ENABLE_ALARMS_TICKBOX", "Enable Alarm Settings", 240, 2280, 1335, 375, false);
        row("SHOW_IN_TASKBAR_TICKBOX", "Show Bim-Bam-Dial In The Taskbar", 2160, 2280, 3135, 255, false,
            false);
    }
    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QRect, place);
        QFETCH(bool, shown);
        QFETCH(bool, enabled);
        SettingsWindow* w = open();
        QWidget* control = w->findChild<QWidget*>(name);
        QVERIFY(control);
        QCOMPARE(control->geometry(), place);
        QCOMPARE(control->isVisible(), shown);
        QCOMPARE(control->isEnabled(), enabled);
        if (auto* label = qobject_cast<QLabel*>(control)) {
            QCOMPARE(label->text(), caption);
            QCOMPARE(textColour(label), green);
            QCOMPARE(backgroundColour(label), black);
            QCOMPARE(label->alignment(), Qt::AlignCenter);
            QVERIFY(label->font().bold());
        } else {
            QCOMPARE(qobject_cast<QAbstractButton*>(control)->text(), caption);
        }
    }

    void focusOrder()
    {
        SettingsWindow* w = open();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QPushButton* ok = button(w, "OK_BUTTON");
        QCOMPARE(w->focusWidget(), ok);
        QVERIFY(ok->isDefault());
        QWidget* next = ok->nextInFocusChain();
        QCOMPARE(next, tick(w));
        QCOMPARE(next->nextInFocusChain(), button(w, "ALARM_SETTINGS_BUTTON"));
        QCOMPARE(next->nextInFocusChain()->nextInFocusChain(), button(w, "COLORS_BUTTON"));
    }

    // The box starts ticked, so an absent or unticked key raises its handler while loading.
    void loadCascade_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("enforcementBefore");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<bool>("enforcementAfter");
        QTest::addColumn<Writes>("expected");
        const Writes timerOff = writes({{"AlwaysOnTopTimer_TICKBOX", "0"}});
        QTest::newRow("absent") << QString() << true << false << false << timerOff;
        QTest::newRow("0") << QStringLiteral("0") << true << false << false << timerOff;
        QTest::newRow("2 is not ticked") << QStringLiteral("2") << true << false << false << timerOff;
        QTest::newRow("1 raises nothing, enforcement on")
            << QStringLiteral("1") << true << true << true << Writes{};
        QTest::newRow("1 raises nothing, enforcement off")
            << QStringLiteral("1") << false << true << false << Writes{};
    }
    void loadCascade()
    {
        QFETCH(QString, stored);
        QFETCH(bool, enforcementBefore);
        QFETCH(bool, ticked);
        QFETCH(bool, enforcementAfter);
        QFETCH(Writes, expected);
        if (!stored.isNull())
            fakes->store.values.insert(QStringLiteral("AlwaysOnTop_TICKBOX"), stored);
        clock->setEnforcement(enforcementBefore);
        SettingsWindow* w = open();
        QCOMPARE(tick(w)->isChecked(), ticked);
        QCOMPARE(clock->enforcement(), enforcementAfter);
        QCOMPARE(fakes->store.writes, expected);
    }

    void tickSwitchesAtOnce()
    {
        SettingsWindow* w = open();
        fakes->store.writes.clear();
        tick(w)->click();
        QVERIFY(clock->enforcement());
        tick(w)->click();
        QVERIFY(!clock->enforcement());
        tick(w)->click();
        QVERIFY(clock->enforcement());
        QCOMPARE(fakes->store.writes, writes({{"AlwaysOnTopTimer_TICKBOX", "1"},
                                              {"AlwaysOnTopTimer_TICKBOX", "0"},
                                              {"AlwaysOnTopTimer_TICKBOX", "1"}}));
        QVERIFY(!fakes->store.values.contains(QStringLiteral("AlwaysOnTop_TICKBOX")));
    }

    void okWritesAndCloses_data()
    {
        QTest::addColumn<bool>("byEnter");
        QTest::newRow("click") << false;
        QTest::newRow("Enter") << true;
    }
    void okWritesAndCloses()
    {
        QFETCH(bool, byEnter);
        fakes->store.values.insert(QStringLiteral("MAIN-SETTINGS-Left"), QStringLiteral("-300"));
        fakes->store.values.insert(QStringLiteral("MAIN-SETTINGS-Top"), QStringLiteral("2250"));
        QPointer<SettingsWindow> w = open();
        tick(w)->click();
        fakes->store.writes.clear();
        if (byEnter) {
            QTest::keyClick(w->focusWidget(), Qt::Key_Return);
        } else {
            button(w, "OK_BUTTON")->click();
        }
        QCOMPARE(fakes->store.writes, writes({{"MAIN-SETTINGS-Left", "-300"},
                                              {"MAIN-SETTINGS-Top", "2250"},
                                              {"AlwaysOnTop_TICKBOX", "1"}}));
        QTRY_VERIFY(w.isNull());
        QVERIFY(clock->enforcement());
    }

    void closeBoxWritesNothing()
    {
        QPointer<SettingsWindow> w = open();
        tick(w)->click();
        tick(w)->click();
        fakes->store.writes.clear();
        w->close();
        QTRY_VERIFY(w.isNull());
        QVERIFY(fakes->store.writes.isEmpty());
        QVERIFY(!clock->enforcement());
    }

    // Escape is the close box: the tick's effect on the clock stays, nothing is written.
    void escapeClosesAsTheCloseBox()
    {
        QPointer<SettingsWindow> w = open();
        QVERIFY(QTest::qWaitForWindowActive(w));
        tick(w)->click();
        fakes->store.writes.clear();
        QTest::keyClick(w->focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(w.isNull());
        QVERIFY(fakes->store.writes.isEmpty());
        QVERIFY(clock->enforcement());
    }

    void creditShowsContactUntilClosed()
    {
        QPointer<SettingsWindow> w = open();
        auto* credit = w->findChild<QLabel*>(QStringLiteral("QM_BBD_CREATOR"));
        QTest::mouseClick(credit, Qt::RightButton);
        QCOMPARE(credit->text(), QStringLiteral("Made by QUILLOW-MARSHEN"));
        QTest::mouseClick(credit, Qt::LeftButton);
        QCOMPARE(credit->text(), QStringLiteral("quillow-marshen@example.com"));
        w->close();
        QTRY_VERIFY(w.isNull());
        w = open();
        QCOMPARE(w->findChild<QLabel*>(QStringLiteral("QM_BBD_CREATOR"))->text(),
                 QStringLiteral("Made by QUILLOW-MARSHEN"));
    }

    void secondRequestKeepsTheOpenWindow()
    {
        SettingsWindow* first = open();
        const auto readsAfterFirst = fakes->store.reads.size();
        QCOMPARE(open(), first);
        QCOMPARE(fakes->store.reads.size(), readsAfterFirst);
        QCOMPARE(clock->findChildren<SettingsWindow*>().size(), 1);
    }

    // Both doors open their window modal, owned by the settings window.
    void buttonsOpenTheirWindows_data()
    {
        QTest::addColumn<QString>("buttonName");
        QTest::addColumn<QString>("windowName");
        QTest::newRow("Clock Colors")
            << QStringLiteral("COLORS_BUTTON") << QStringLiteral("QM_BBD_COLORS_WINDOW");
        QTest::newRow("Alarm Settings")
            << QStringLiteral("ALARM_SETTINGS_BUTTON") << QStringLiteral("QM_BBD_ALARM_SETTINGS");
    }
    void buttonsOpenTheirWindows()
    {
        QFETCH(QString, buttonName);
        QFETCH(QString, windowName);
        SettingsWindow* w = open();
        w->findChild<QPushButton*>(buttonName)->click();
        auto* opened = w->findChild<QWidget*>(windowName);
        QVERIFY(opened);
        QVERIFY(opened->isWindow());
        QCOMPARE(opened->parentWidget(), w);
        QCOMPARE(opened->windowModality(), Qt::ApplicationModal);
        QVERIFY(opened->isVisible());
    }
};

QTEST_MAIN(SettingsWindowTest)
#include "test_settings_window.moc"
