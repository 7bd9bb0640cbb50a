#include "store/WindowPlacement.h"
#include "support/Fakes.h"
#include "support/StderrCapture.h"

#include <QtTest>

using namespace qmbbd;
using namespace qmbbd::test;

// The clock placed from a fresh store inside `frame`, put `given` away by the window manager, and shown.
struct Shown : QWidget
{
    Shown(FakeServices& fakes, const QMargins& frame, const QPoint& given) : QWidget(nullptr, Qt::Tool)
    {
        fakes.windows.frame = frame;
        restorePlacement(this, placements::clockMain(), fakes.store, fakes.windows);
        move(pos() + given);
        show();
        QVERIFY(QTest::qWaitForWindowExposed(this));
    }
};

// The outer frame's corner goes where the twips say; the client area is the designed one.
class TestWindowPlacement : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Whatever frame the window manager draws, the client area is the designed one: the outer size
    // less 3 px borders and the caption of the design (16 px for a tool window, 19 px otherwise).
    void clientAreaIsTheDesignedOneInsideAnyFrame_data()
    {
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<Qt::WindowType>("type");
        QTest::addColumn<QSize>("client");

        const QSize clock(227, 60);
        QTest::newRow("openbox tool window") << QMargins(1, 20, 1, 1) << Qt::Tool << clock;
        QTest::newRow("GNOME title bar") << QMargins(0, 35, 0, 0) << Qt::Tool << clock;
        QTest::newRow("Breeze title bar") << QMargins(0, 41, 0, 0) << Qt::Tool << clock;
        QTest::newRow("Xfce borders") << QMargins(5, 29, 5, 5) << Qt::Tool << clock;
        QTest::newRow("no frame") << QMargins() << Qt::Tool << clock;
        QTest::newRow("dialog under GNOME") << QMargins(0, 35, 0, 0) << Qt::Dialog << QSize(227, 57);
        QTest::newRow("window under Xfce") << QMargins(5, 29, 5, 5) << Qt::Window << QSize(227, 57);
    }

    void clientAreaIsTheDesignedOneInsideAnyFrame()
    {
        QFETCH(QMargins, frame);
        QFETCH(Qt::WindowType, type);
        FakeServices fakes;
        fakes.windows.frame = frame;
        QWidget window(nullptr, type);
        const WindowPlacement p =
            restorePlacement(&window, placements::clockMain(), fakes.store, fakes.windows);
        QCOMPARE(p.left, 1000.f);
        QCOMPARE(p.width, 3495.f);
        QTEST(window.minimumSize(), "client");
        QTEST(window.maximumSize(), "client");
        // The outer corner stays at the stored 1000, 1000 twips; without an announced frame Qt's is it.
        const QPoint corner = frame.isNull()
                                  ? window.frameGeometry().topLeft()
                                  : window.geometry().topLeft() - QPoint(frame.left(), frame.top());
        QCOMPARE(corner, QPoint(67, 67));
        QCOMPARE(currentPlacement(&window).left, 1000.f);
        QCOMPARE(currentPlacement(&window).top, 1000.f);
    }

    // KWin announces its decoration only once the window is mapped; the outer corner stays put.
    void aFrameAnnouncedOnScreenKeepsTheCorner()
    {
        FakeServices fakes;
        Shown window(fakes, QMargins(1, 20, 1, 1), QPoint());
        QCOMPARE(window.geometry().topLeft(), QPoint(68, 87));
        fakes.windows.frame = QMargins(0, 41, 0, 0); // what the window manager then draws
        QCoreApplication::postEvent(&window, new QEvent(frameChangedEvent()));
        QTRY_COMPARE(window.geometry().topLeft(), QPoint(67, 108));
        QCOMPARE(window.size(), QSize(227, 60));
        QCOMPARE(currentPlacement(&window).left, 1000.f);
        QCOMPARE(currentPlacement(&window).top, 1000.f);
    }

    // A place the window manager gives instead of the stored one is not saved; one the user moves to is.
    void savesThePlaceOnlyOfAMovedWindow_data()
    {
        QTest::addColumn<QPoint>("given");   // where the window manager puts the client instead, if anywhere
        QTest::addColumn<QPoint>("dragged"); // how far the user then moves it
        QTest::addColumn<QPointF>("saved");

        QTest::newRow("unmoved") << QPoint() << QPoint() << QPointF(1000, 1000);
        QTest::newRow("title bar kept on screen, unmoved") << QPoint(0, 40) << QPoint() << QPointF(1000, 1000);
        QTest::newRow("moved") << QPoint() << QPoint(100, 33) << QPointF(2505, 1500);
        QTest::newRow("given a place, then moved") << QPoint(0, 40) << QPoint(100, 33) << QPointF(2505, 2100);
    }

    void savesThePlaceOnlyOfAMovedWindow()
    {
        QFETCH(QPoint, given);
        QFETCH(QPoint, dragged);
        FakeServices fakes;
        Shown window(fakes, QMargins(0, 35, 0, 0), given);
        if (!dragged.isNull()) {
            const QPoint to = window.geometry().topLeft() + dragged;
            window.move(window.pos() + dragged);
            QTRY_COMPARE(window.geometry().topLeft(), to);
        }
        savePosition(&window, placements::clockMain(), fakes.store);
        QTEST(QPointF(fakes.store.values.value(QStringLiteral("CLOCK-MAIN-Left")).toDouble(),
                      fakes.store.values.value(QStringLiteral("CLOCK-MAIN-Top")).toDouble()),
              "saved");
    }

    // Run on two monitors side by side: 1920 x 1080 (primary) and 1280 x 1024 right of it.
    void restoredOnTheDesktopOfTwoMonitors_data()
    {
        QTest::addColumn<QString>("stored"); // "Left=37500 Top=4500": the CLOCK-MAIN keys set
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<int>("stderrLines");
        QTest::addColumn<QPointF>("savedTwips");

        QTest::newRow("fresh store") << QString() << QRect(67, 67, 227, 60) << 0 << QPointF(1000, 1000);
        QTest::newRow("on the second monitor, kept")
            << QStringLiteral("Left=37500 Top=4500") << QRect(2500, 300, 227, 60) << 0
            << QPointF(37500, 4500);
        QTest::newRow("partly on the second monitor, kept")
            << QStringLiteral("Left=46500 Top=-600") << QRect(3100, -40, 227, 60) << 0
            << QPointF(46500, -600);
        QTest::newRow("right of both monitors, designed place")
            << QStringLiteral("Left=49500 Top=4500") << QRect(67, 67, 227, 60) << 1 << QPointF(1000, 1000);
        QTest::newRow("size 1e308, designed size") << QStringLiteral("Width=1e308 Height=1e308")
                                                   << QRect(67, 67, 227, 60) << 1 << QPointF(1000, 1000);
        QTest::newRow("wider than one monitor only, kept")
            << QStringLiteral("Width=45000") << QRect(67, 67, 2994, 60) << 0 << QPointF(1000, 1000);
        QTest::newRow("beyond the window system's range, designed place")
            << QStringLiteral("Left=1e30 Top=-1e30 Width=0 Height=-100") << QRect(67, 67, 1, 1) << 1
            << QPointF(1000, 1000);
    }

    void restoredOnTheDesktopOfTwoMonitors()
    {
        QFETCH(QString, stored);
        QFETCH(QRect, frame);
#ifdef Q_OS_WIN
        // Under Wine the platform's screen-layout file does not reach the offscreen platform.
        if (QGuiApplication::screens().size() != 2)
            QSKIP("no two-monitor layout on this platform");
#endif
        QCOMPARE(QGuiApplication::screens().size(), 2);
        FakeServices fakes;
        for (const QString& entry : stored.split(u' ', Qt::SkipEmptyParts))
            fakes.store.values.insert(QStringLiteral("CLOCK-MAIN-") + entry.section(u'=', 0, 0),
                                      entry.section(u'=', 1));
        QWidget window(nullptr, Qt::Tool);
        StderrCapture errors;
        restorePlacement(&window, placements::clockMain(), fakes.store, fakes.windows);
        QTEST(errors.lineCount(), "stderrLines");
        QCOMPARE(QRect(window.pos(), window.size()), frame);

        savePosition(&window, placements::clockMain(), fakes.store);
        QTEST(QPointF(fakes.store.values.value(QStringLiteral("CLOCK-MAIN-Left")).toDouble(),
                      fakes.store.values.value(QStringLiteral("CLOCK-MAIN-Top")).toDouble()),
              "savedTwips");
    }

    // A later start of the same clock brings it back from a monitor unplugged since it was moved there.
    void aShownClockOffEveryScreenComesBack_data()
    {
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QPoint>("movedTo"); // the outer frame's corner
        QTest::addColumn<QPoint>("corner");

        const QMargins none;
        const QMargins announced(3, 22, 3, 3);
        QTest::newRow("on the second monitor, kept") << none << QPoint(2500, 300) << QPoint(2500, 300);
        QTest::newRow("partly on a monitor, kept") << announced << QPoint(3100, -40) << QPoint(3100, -40);
        QTest::newRow("below both, designed place") << none << QPoint(500, 1200) << QPoint(67, 67);
        QTest::newRow("right of both, framed, designed place")
            << announced << QPoint(3300, 100) << QPoint(67, 67);
    }

    void aShownClockOffEveryScreenComesBack()
    {
        QFETCH(QMargins, frame);
        QFETCH(QPoint, movedTo);
#ifdef Q_OS_WIN
        if (QGuiApplication::screens().size() != 2)
            QSKIP("no two-monitor layout on this platform");
#endif
        FakeServices fakes;
        Shown window(fakes, frame, QPoint());
        // The announced frame around the client area, or Qt's own.
        const auto outerCorner = [&] {
            return frame.isNull() ? window.frameGeometry().topLeft()
                                  : window.geometry().topLeft() - QPoint(frame.left(), frame.top());
        };
        window.move(window.pos() + movedTo - outerCorner());
        QTRY_COMPARE(outerCorner(), movedTo);

        bringOntoScreens(&window, placements::clockMain());
        QTEST(outerCorner(), "corner");
    }
};

QTEST_MAIN(TestWindowPlacement)
#include "test_clockwindow_placement.moc"
