#include "store/WindowPlacement.h"
#include "support/Fakes.h"
#include "support/StderrCapture.h"

#include <QtTest>

using namespace qmbbd;
using namespace qmbbd::test;

// The outer frame goes where the twips say: the client area is the frame's inside.
class TestWindowPlacement : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void clientAreaSitsInsideTheAnnouncedFrame()
    {
        FakeServices fakes;
        fakes.windows.frame = QMargins(1, 20, 1, 1);
        QWidget window;
        const WindowPlacement p = restorePlacement(&window, placements::clockMain(), fakes.store, fakes.windows);
        QCOMPARE(p.left, 1000.f);
        QCOMPARE(p.width, 3495.f);
        QCOMPARE(window.minimumSize(), QSize(231, 61));
        QCOMPARE(window.maximumSize(), QSize(231, 61));
        QCOMPARE(window.geometry().topLeft(), QPoint(68, 87));
        QCOMPARE(currentPlacement(&window).left, 1000.f);
        QCOMPARE(currentPlacement(&window).top, 1000.f);
    }

    void aFrameThatDiffersOnScreenIsFittedAtTheFirstPaint()
    {
        FakeServices fakes;
        fakes.windows.frame = QMargins(1, 20, 1, 5);
        QWidget window;
        restorePlacement(&window, placements::clockMain(), fakes.store, fakes.windows);
        QCOMPARE(window.size(), QSize(231, 57));
        fakes.windows.frame = QMargins(1, 20, 1, 1); // what the window manager then draws
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(window.size(), QSize(231, 61));
        QCOMPARE(window.maximumSize(), QSize(231, 61));
    }

    // Run on two monitors side by side: 1920 x 1080 (primary) and 1280 x 1024 right of it.
    void restoredOnTheDesktopOfTwoMonitors_data()
    {
        QTest::addColumn<QString>("stored"); // "Left=37500 Top=4500": the CLOCK-MAIN keys set
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<int>("stderrLines");
        QTest::addColumn<QPointF>("savedTwips");

        QTest::newRow("fresh store") << QString() << QRect(67, 67, 233, 82) << 0 << QPointF(1000, 1000);
        QTest::newRow("on the second monitor, kept")
            << QStringLiteral("Left=37500 Top=4500") << QRect(2500, 300, 233, 82) << 0 << QPointF(37500, 4500);
        QTest::newRow("partly on the second monitor, kept")
            << QStringLiteral("Left=46500 Top=-600") << QRect(3100, -40, 233, 82) << 0 << QPointF(46500, -600);
        QTest::newRow("right of both monitors, designed place")
            << QStringLiteral("Left=49500 Top=4500") << QRect(67, 67, 233, 82) << 1 << QPointF(1000, 1000);
        QTest::newRow("size 1e308, designed size")
            << QStringLiteral("Width=1e308 Height=1e308") << QRect(67, 67, 233, 82) << 1 << QPointF(1000, 1000);
        QTest::newRow("wider than one monitor only, kept")
            << QStringLiteral("Width=45000") << QRect(67, 67, 3000, 82) << 0 << QPointF(1000, 1000);
        QTest::newRow("beyond the window system's range, designed place")
            << QStringLiteral("Left=1e30 Top=-1e30 Width=0 Height=-100") << QRect(67, 67, 1, 1)
            << 1 << QPointF(1000, 1000);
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
            fakes.store.values.insert(QStringLiteral("CLOCK-MAIN-") + entry.section(u'=', 0, 0), entry.section(u'=', 1));
        QWidget window;
        StderrCapture errors;
        restorePlacement(&window, placements::clockMain(), fakes.store, fakes.windows);
        QTEST(errors.lineCount(), "stderrLines");
        QCOMPARE(QRect(window.pos(), window.size()), frame);

        savePosition(&window, placements::clockMain(), fakes.store);
        QTEST(QPointF(fakes.store.values.value(QStringLiteral("CLOCK-MAIN-Left")).toDouble(),
                      fakes.store.values.value(QStringLiteral("CLOCK-MAIN-Top")).toDouble()),
              "savedTwips");
    }
};

QTEST_MAIN(TestWindowPlacement)
#include "test_clockwindow_placement.moc"
