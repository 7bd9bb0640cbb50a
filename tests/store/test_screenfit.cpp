/*
 * Checks fitToScreens(), which decides where a stored window frame goes on the screens now
 * present. QtTest fills a table from fit_data() and runs fit() once per row, so a row is a
 * complete case: screens, primary screen, stored frame and expected outcome. Two flags tell
 * separately whether the size and the place were replaced by the designed ones. Screens are plain
 * rectangles from the table, so the outcome does not depend on the monitors of the machine running
 * the test.
 */
#include "store/ScreenFit.h"

#include <QTest>

using namespace qmbbd;

namespace {

// The clock's designed frame in pixels: 1000, 1000, 3495, 1230 twips.
const QRect designed(67, 67, 233, 82);
const QRect fullHd(0, 0, 1920, 1080);
const QRect rightOfFullHd(1920, 0, 1920, 1080);
const QRect leftOfOrigin(-1280, 0, 1280, 1024);
const QRect aboveOrigin(0, -1024, 1280, 1024);

} // namespace

// Where a stored frame goes on a given set of screens.
class TestScreenFit : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void fit_data()
    {
        // Rows stream their values in this order and with exactly these types; fit() fetches them
        // by these names.
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<QRect>("primary");
        QTest::addColumn<QRect>("stored");
        QTest::addColumn<QRect>("expected");
        QTest::addColumn<bool>("designedSize");
        QTest::addColumn<bool>("designedPlace");

        const QRect onSecond(2500, 300, 233, 82);
        QTest::newRow("on the second of two monitors: kept")
            << QList{fullHd, rightOfFullHd} << fullHd << onSecond << onSecond << false << false;
        // Only the screen list differs from the row above: x 2500 lies beyond 1919, the last
        // column left.
        QTest::newRow("same place with that monitor gone: designed place")
            << QList{fullHd} << fullHd << onSecond << QRect(67, 67, 233, 82) << false << true;
        // Columns 1900 to 1919 still show, 20 of 233, which is enough to keep the place.
        QTest::newRow("partly visible at the right edge: kept")
            << QList{fullHd} << fullHd << QRect(1900, 500, 233, 82) << QRect(1900, 500, 233, 82) << false
            << false;
        // Rows -80 to 1 are covered, so just two of the 82 are on the screen.
        QTest::newRow("partly visible above the top: kept")
            << QList{fullHd} << fullHd << QRect(10, -80, 233, 82) << QRect(10, -80, 233, 82) << false
            << false;
        QTest::newRow("just past the right edge: designed place")
            << QList{fullHd} << fullHd << QRect(1920, 500, 233, 82) << QRect(67, 67, 233, 82) << false
            << true;
        QTest::newRow("negative Left on a monitor left of the primary: kept")
            << QList{fullHd, leftOfOrigin} << fullHd << QRect(-800, 100, 233, 82) << QRect(-800, 100, 233, 82)
            << false << false;
        QTest::newRow("negative Top on a monitor above the primary: kept")
            << QList{fullHd, aboveOrigin} << fullHd << QRect(300, -500, 233, 82) << QRect(300, -500, 233, 82)
            << false << false;
        QTest::newRow("negative Left with no monitor there: designed place")
            << QList{fullHd} << fullHd << QRect(-800, 100, 233, 82) << QRect(67, 67, 233, 82) << false
            << true;
        // The designed place counts from the primary's corner, not from the desktop's origin: 1920
        // + 67 = 1987.
        QTest::newRow("primary right of another monitor: designed place on the primary")
            << QList{QRect(0, 0, 1280, 1024), rightOfFullHd} << rightOfFullHd << QRect(5000, 100, 233, 82)
            << QRect(1987, 67, 233, 82) << false << true;
        // The size limit is the whole desktop: 3000 fits into 1920 + 1920 = 3840.
        QTest::newRow("wider than one monitor, not than both: kept")
            << QList{fullHd, rightOfFullHd} << fullHd << QRect(100, 100, 3000, 82)
            << QRect(100, 100, 3000, 82) << false << false;
        QTest::newRow("wider than the desktop: designed size at the stored place")
            << QList{fullHd} << fullHd << QRect(100, 100, 32767, 82) << QRect(100, 100, 233, 82) << true
            << false;
        // Screens side by side add width but no height, so 1081 is one pixel over the limit of
        // 1080.
        QTest::newRow("taller than the desktop: designed size")
            << QList{fullHd, rightOfFullHd} << fullHd << QRect(100, 100, 233, 1081)
            << QRect(100, 100, 233, 82) << true << false;
        QTest::newRow("larger than the desktop and outside: designed size and place")
            << QList{fullHd} << fullHd << QRect(5000, 5000, 32767, 32767) << QRect(67, 67, 233, 82) << true
            << true;
        // The element type is spelled out because empty braces give the compiler nothing to deduce
        // it from.
        QTest::newRow("no screen reported: kept")
            << QList<QRect>{} << QRect() << QRect(5000, 5000, 32767, 32767) << QRect(5000, 5000, 32767, 32767)
            << false << false;
    }

    void fit()
    {
        QFETCH(QList<QRect>, screens);
        QFETCH(QRect, primary);
        QFETCH(QRect, stored);
        const FittedFrame fitted = fitToScreens(stored, designed, ScreenLayout{screens, primary});
        QTEST(fitted.outer, "expected");
        QTEST(fitted.designedSize, "designedSize");
        QTEST(fitted.designedPlace, "designedPlace");
    }
};

QTEST_GUILESS_MAIN(TestScreenFit)
#include "test_screenfit.moc"
