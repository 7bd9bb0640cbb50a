#include "clock/BrandLogo.h"
#include "clock/ClockWindow.h"
#include "support/Fakes.h"

#include <QImage>
#include <QPushButton>
#include <QtTest>

using namespace qmbbd;
using namespace qmbbd::test;

namespace {

// The share of clearly green pixels: the logo's ink.
double greenShare(const QPixmap& logo)
{
    const QImage image = logo.toImage();
    qsizetype ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += qGreen(image.pixel(x, y)) > 128 ? 1 : 0;
    return double(ink) / double(image.width() * image.height());
}

} // namespace

// The logo on HiDPI screens: as many device pixels as the screen has, not a small picture scaled up.
class TestBrandLogo : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void drawnAtTheScreensPixelRatio_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("1") << 1.0;
        QTest::newRow("1.25") << 1.25;
        QTest::newRow("1.5") << 1.5;
        QTest::newRow("2") << 2.0;
    }

    void drawnAtTheScreensPixelRatio()
    {
        QFETCH(qreal, ratio);
        FakeServices fakes;
        ClockWindow clock(fakes.services());
        const auto* button = clock.findChild<QPushButton*>(QStringLiteral("QUILLOW_MARSHEN_BUTTON"));
        QVERIFY(button);
        const QSize size = button->iconSize();
        const QPixmap logo = button->icon().pixmap(size, ratio);
        QCOMPARE(logo.size(), (QSizeF(size) * ratio).toSize());
        QCOMPARE(logo.devicePixelRatio(), ratio);
        // The same picture at every ratio: about as much green ink on black.
        const double ink = greenShare(brandLogo().pixmap(size, 1.0));
        QVERIFY2(ink > 0.05, qPrintable(QString::number(ink)));
        QVERIFY2(qAbs(greenShare(logo) - ink) < 0.3 * ink, qPrintable(QString::number(greenShare(logo))));
    }
};

QTEST_MAIN(TestBrandLogo)
#include "test_brandlogo.moc"
