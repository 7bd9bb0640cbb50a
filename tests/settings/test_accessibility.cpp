#include "clock/ClockWindow.h"
#include "platform/kit/Controls.h"
#include "settings/Desktop.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>
#include <memory>

using namespace qmbbd;
using namespace qmbbd::test;

namespace {

QString accessibleName(QAccessibleInterface* iface)
{
    return iface ? iface->text(QAccessible::Name) : QString();
}

// Every object in the tree a screen reader walks under `iface`.
void collect(QAccessibleInterface* iface, QList<QObject*>& objects)
{
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface* child = iface->child(i);
        objects.append(child->object());
        collect(child, objects);
    }
}

} // namespace

// What a screen reader finds in every window: named controls, no hidden ones, an alert for an alarm, and a
// clock that does not speak every second.
class TestAccessibility : public QObject
{
    Q_OBJECT

  private:
    std::unique_ptr<Desktop> m_desktop;

    QList<QWidget*> allWindows() const
    {
        return QList<QWidget*>{&m_desktop->bench.clock} + m_desktop->windows;
    }

  private Q_SLOTS:
    void initTestCase()
    {
        installDesignFonts();
        m_desktop = std::make_unique<Desktop>();
    }
    void cleanupTestCase() { m_desktop.reset(); }

    void focusableControlsHaveUniqueNames_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control");
        int rows = 0;
        for (const QWidget* window : allWindows()) {
            for (const QWidget* control : controlsOf(window)) {
                if (!(control->focusPolicy() & Qt::TabFocus) || !control->isVisibleTo(window))
                    continue;
                QTest::newRow(qPrintable(window->objectName() + QLatin1Char('/') + control->objectName()))
                    << window->objectName() << control->objectName();
                ++rows;
            }
        }
        // Clock 2 (the settings button and the time), settings 4, colours 21, editor 3 + 10 x 11, the
        // test notification 15 and a slot's 15 + 2 (its snooze and the minutes).
        QCOMPARE(rows, 2 + 4 + 21 + 113 + 15 + 17);
    }

    // Told apart from every other focusable control of its window, or of its named group.
    void focusableControlsHaveUniqueNames()
    {
        QFETCH(QString, window);
        QFETCH(QString, control);
        QWidget* w =
            window == QStringLiteral("QM_BBD_MAIN") ? &m_desktop->bench.clock : m_desktop->window(window);
        QWidget* c = window == QStringLiteral("QM_BBD_MAIN") ? w->findChild<QWidget*>(control)
                                                             : m_desktop->control(window, control);
        QVERIFY(c);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(c);
        const QString name = accessibleName(iface);
        QVERIFY2(!name.isEmpty(), "no name");

        QAccessibleInterface* parent = iface->parent();
        QVERIFY(parent->indexOfChild(iface) >= 0);
        if (parent->object() != w)
            QVERIFY2(!accessibleName(parent).isEmpty(), "in a group without a name");
        int same = 0;
        for (int i = 0; i < parent->childCount(); ++i) {
            QAccessibleInterface* sibling = parent->child(i);
            same += sibling->state().focusable && accessibleName(sibling) == name ? 1 : 0;
        }
        QVERIFY2(same == 1, qPrintable(QStringLiteral("\"%1\" names %2 controls").arg(name).arg(same)));
    }

    void hiddenControlsAreNotInTheTree_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control");
        const char* const settings = "QM_BBD_SETTINGS";
        const char* const colours = "QM_BBD_COLORS_WINDOW";
        QTest::newRow("enable alarms") << settings << "ENABLE_ALARMS_TICKBOX";
        QTest::newRow("show in taskbar") << settings << "SHOW_IN_TASKBAR_TICKBOX";
        for (const char* what : {"TEXT", "BACKGROUND"}) {
            for (const char* pattern :
                 {"MANUAL_%1_COLOR_TICKBOX", "ENTER_%1_COLOR_TEXTBOX", "SHOW_%1_COLOR_TEXTBOX"}) {
                const QString name = QString::fromLatin1(pattern).arg(QString::fromLatin1(what));
                QTest::newRow(qPrintable(name)) << colours << name;
            }
        }
    }

    void hiddenControlsAreNotInTheTree()
    {
        QFETCH(QString, window);
        QFETCH(QString, control);
        QWidget* c = m_desktop->control(window, control);
        QVERIFY(c && c->isHidden());
        QList<QObject*> objects;
        collect(QAccessible::queryAccessibleInterface(m_desktop->window(window)), objects);
        QVERIFY(objects.size() > 5);
        QVERIFY(!objects.contains(c));
    }

    // The alarm is read out as the window opens: its caption, name and message.
    void notificationsAreAlerts_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("slot 3") << "QM_BBD_ALARM_3_NOTIFICATION_WINDOW";
        QTest::newRow("test") << "QM_BBD_ALARM_TEST_NOTIFICATION_WINDOW";
    }

    void notificationsAreAlerts()
    {
        QFETCH(QString, window);
        QWidget* w = m_desktop->window(window);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
        QCOMPARE(iface->role(), QAccessible::AlertMessage);
        QCOMPARE(accessibleName(iface), w->windowTitle());
        const QString name = w->findChild<QLineEdit*>(QStringLiteral("ALARM_NAME_TEXTBOX"))->text();
        const QString message =
            w->findChild<QLineEdit*>(QStringLiteral("ALARM_NOTIFICATION_MESSAGE_TEXTBOX"))->text();
        QCOMPARE(iface->text(QAccessible::Description), name + QLatin1Char('\n') + message);
        // Said after the alarm, if at all: a screen reader reads the labels of an alert as it opens.
        QList<QObject*> objects;
        collect(iface, objects);
        for (QObject* object : objects) {
            // The items of a drop-down list have no object of their own.
            if (!object)
                continue;
            QAccessibleInterface* child = QAccessible::queryAccessibleInterface(object);
            QVERIFY2(child->role() != QAccessible::StaticText, qPrintable(object->objectName()));
        }
        QAccessibleInterface* brand =
            QAccessible::queryAccessibleInterface(w->findChild<QLabel*>(QStringLiteral("QM_BBD_TITLE_1")));
        QVERIFY(objects.contains(brand->object()));
        QCOMPARE(accessibleName(brand), QStringLiteral("QUILLOW-MARSHEN"));
    }

    // The time label is named, so a new second is no change of its name (tests/e2e/test_accessibility.py
    // listens for what a new second sends); the time is its text, read when asked, a read-only text the
    // Tab key reaches.
    void timeIsTheLabelsValue()
    {
        ClockBench bench;
        bench.clock.load();
        QLabel* label = bench.clock.timeLabel();
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(label);
        QCOMPARE(iface->role(), QAccessible::EditableText);
        QVERIFY(iface->state().readOnly);
        QVERIFY(iface->state().focusable);
        bench.fakes.time.set(QTime(7, 59, 59));
        QStringList read;
        for (int second = 0; second < 2; ++second) {
            bench.clock.showTime();
            QCOMPARE(accessibleName(iface), QStringLiteral("Time"));
            QAccessibleTextInterface* text = iface->textInterface();
            QVERIFY(text);
            read.append(text->text(0, text->characterCount()));
            QCOMPARE(read.last(), label->text());
            bench.fakes.time.advance(1);
        }
        QVERIFY(read.first() != read.last());
    }

    // A review of the window reads the text it finds on screen: each character where the label draws it,
    // left to right, inside the label.
    void timeIsWhereTheLabelShowsIt()
    {
        ClockBench bench;
        bench.clock.load();
        bench.clock.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bench.clock));
        bench.clock.showTime();
        QLabel* label = bench.clock.timeLabel();
        QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(label)->textInterface();
        const QRect onScreen(label->mapToGlobal(QPoint(0, 0)), label->size());
        QVERIFY(text->characterCount() > 0);
        int left = onScreen.left();
        for (int offset = 0; offset < text->characterCount(); ++offset) {
            const QRect character = text->characterRect(offset);
            QVERIFY2(!character.isEmpty() && onScreen.contains(character),
                     qPrintable(QString::number(offset)));
            QVERIFY(character.left() >= left);
            left = character.right();
            QCOMPARE(text->offsetAtPoint(character.center()), offset);
        }
        QVERIFY(text->characterRect(text->characterCount()).isNull());
    }
};

QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
