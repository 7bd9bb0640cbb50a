#include "clock/ClockWindow.h"
#include "platform/kit/Controls.h"
#include "settings/Desktop.h"

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <memory>

using namespace qmbbd;
using namespace qmbbd::test;

namespace {

QList<QAccessible::Event>& told()
{
    static QList<QAccessible::Event> events;
    return events;
}

// Stands where the screen reader's bridge is: after the program's own handler.
void bridge(QAccessibleEvent* event)
{
    told().append(event->type());
}

enum class News { Shown, Named, StateChanged, TextUpdated, Focused };

// The event Qt sends for `news` of `object`.
std::unique_ptr<QAccessibleEvent> eventOf(News news, QObject* object)
{
    switch (news) {
    case News::Shown:
        return std::make_unique<QAccessibleEvent>(object, QAccessible::ObjectShow);
    case News::Named:
        return std::make_unique<QAccessibleEvent>(object, QAccessible::NameChanged);
    case News::StateChanged: {
        QAccessible::State pressed;
        pressed.pressed = true;
        return std::make_unique<QAccessibleStateChangeEvent>(object, pressed);
    }
    case News::TextUpdated:
        return std::make_unique<QAccessibleTextUpdateEvent>(object, 0, QStringLiteral("07:59:59"),
                                                            QStringLiteral("08:00:00"));
    case News::Focused:
        return std::make_unique<QAccessibleEvent>(object, QAccessible::Focus);
    }
    return nullptr;
}

} // namespace

Q_DECLARE_METATYPE(News)

// What reaches a screen reader of what Qt tells: nothing of a window still being built and loaded, nothing
// of the clock's new seconds, and everything of a window on screen. (Offscreen, Qt itself tells nothing:
// the news is handed to the program's handler here as Qt would.)
class TestScreenReaderNews : public QObject
{
    Q_OBJECT

  private:
    std::unique_ptr<ClockBench> m_bench;
    AlarmSettingsWindow* m_editor = nullptr; // built and loaded, not shown
    QAccessible::UpdateHandler m_program = nullptr;

    QObject* object(const QString& which) const
    {
        if (which == QLatin1String("editor"))
            return m_editor;
        if (which == QLatin1String("editor control"))
            return m_editor->findChild<QWidget*>(QStringLiteral("ENABLE_ALARMS_TICKBOX"));
        if (which == QLatin1String("clock control"))
            return m_bench->clock.findChild<QPushButton*>(QStringLiteral("QUILLOW_MARSHEN_BUTTON"));
        return m_bench->clock.timeLabel();
    }

  private Q_SLOTS:
    void initTestCase()
    {
        installDesignFonts();
        QAccessible::installUpdateHandler(bridge);
        m_bench = std::make_unique<ClockBench>();
        m_bench->clock.load();
        m_bench->clock.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_bench->clock));
        m_editor =
            new AlarmSettingsWindow(m_bench->fakes.services(), m_bench->clock.alarmTable(), &m_bench->clock);
        m_editor->load();
        m_program = QAccessible::installUpdateHandler(bridge);
        QAccessible::installUpdateHandler(m_program);
        QVERIFY(m_program && m_program != bridge);
    }
    void cleanupTestCase()
    {
        QAccessible::installUpdateHandler(nullptr);
        m_bench.reset();
    }

    void toldOrNot_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<News>("news");
        QTest::addColumn<bool>("told");
        QTest::newRow("a window shown") << "editor" << News::Shown << true;
        QTest::newRow("a window named") << "editor" << News::Named << true;
        QTest::newRow("a control shown with its window") << "editor control" << News::Shown << false;
        QTest::newRow("a control of a window not shown, named") << "editor control" << News::Named << false;
        QTest::newRow("a control of a window not shown, ticked")
            << "editor control" << News::StateChanged << false;
        QTest::newRow("a control on screen, named") << "clock control" << News::Named << true;
        QTest::newRow("a control on screen, pressed") << "clock control" << News::StateChanged << true;
        QTest::newRow("a control on screen, focused") << "clock control" << News::Focused << true;
        QTest::newRow("the time, a new second") << "time" << News::TextUpdated << false;
        QTest::newRow("the time, its name") << "time" << News::Named << false;
        QTest::newRow("the time, focused") << "time" << News::Focused << true;
    }

    void toldOrNot()
    {
        QFETCH(QString, object);
        QFETCH(News, news);
        QFETCH(bool, told);
        QObject* target = this->object(object);
        QVERIFY(target);
        ::told().clear();
        m_program(eventOf(news, target).get());
        QCOMPARE(!::told().isEmpty(), told);
    }
};

QTEST_MAIN(TestScreenReaderNews)
#include "test_screen_reader_news.moc"
