#include "store/WindowPlacement.h"
#include "support/Fakes.h"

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

    void outOfRangeValuesStayOnTheWindowSystemsScale()
    {
        FakeServices fakes;
        fakes.store.values.insert(QStringLiteral("CLOCK-MAIN-Left"), QStringLiteral("1e30"));
        fakes.store.values.insert(QStringLiteral("CLOCK-MAIN-Top"), QStringLiteral("-1e30"));
        fakes.store.values.insert(QStringLiteral("CLOCK-MAIN-Width"), QStringLiteral("0"));
        fakes.store.values.insert(QStringLiteral("CLOCK-MAIN-Height"), QStringLiteral("-100"));
        QWidget window;
        restorePlacement(&window, placements::clockMain(), fakes.store, fakes.windows);
        QCOMPARE(window.pos(), QPoint(32767, -32767));
        QCOMPARE(window.size(), QSize(1, 1));
    }
};

QTEST_MAIN(TestWindowPlacement)
#include "test_clockwindow_placement.moc"
