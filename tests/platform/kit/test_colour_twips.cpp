/*
 * Checks the conversions between colour numbers, QColor and their hexadecimal text, and between
 * twips and pixels. The colour rows go through both directions, so a value must survive the round
 * trip, and are then set on a label and read back.
 */
#include "platform/kit/Colour.h"
#include "platform/kit/Twips.h"

#include <QLabel>
#include <QtTest>

using namespace qmbbd;

class TestColourTwips : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void coloursAreRedInTheLowByte_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QString>("text");
        QTest::newRow("green") << int(green) << QColor(0, 255, 0) << QStringLiteral("&H0000FF00&");
        QTest::newRow("red") << int(red) << QColor(255, 0, 0) << QStringLiteral("&H000000FF&");
        QTest::newRow("blue") << 0xFF0000 << QColor(0, 0, 255) << QStringLiteral("&H00FF0000&");
        QTest::newRow("black") << int(black) << QColor(0, 0, 0) << QStringLiteral("&H00000000&");
        QTest::newRow("light grey") << int(lightGrey) << QColor(224, 224, 224) << QStringLiteral("&H00E0E0E0&");
        // Three different bytes show up any swap: the low byte 0x56 is red, 0x34 green and 0x12
        // blue.
        QTest::newRow("mixed") << 0x123456 << QColor(0x56, 0x34, 0x12) << QStringLiteral("&H00123456&");
    }

    void coloursAreRedInTheLowByte()
    {
        QFETCH(int, value);
        QFETCH(QColor, colour);
        QFETCH(QString, text);
        QCOMPARE(toQColor(value), colour);
        QCOMPARE(fromQColor(colour), value);
        QCOMPARE(colourText(value), text);
        QCOMPARE(parseColourText(text), std::optional<ColourValue>(value));

        QLabel label;
        setColours(&label, value, green);
        QCOMPARE(textColour(&label), value);
        QCOMPARE(backgroundColour(&label), green);
        // A child widget paints its palette's background only when this is on; otherwise the
        // colour would be set but not seen.
        QVERIFY(label.autoFillBackground());
    }

    void twipsAreFifteenToAPixel_data()
    {
        QTest::addColumn<double>("twips");
        QTest::addColumn<int>("pixels");
        // 1000 / 15 is 66.67, so the result is rounded, not cut off; -500 / 15 is -33.33 and gives
        // -33.
        QTest::newRow("clock left") << 1000.0 << 67;
        QTest::newRow("clock width") << 3495.0 << 233;
        QTest::newRow("clock height") << 1230.0 << 82;
        QTest::newRow("negative") << -500.0 << -33;
        QTest::newRow("zero") << 0.0 << 0;
    }

    void twipsAreFifteenToAPixel()
    {
        QFETCH(double, twips);
        QFETCH(int, pixels);
        QCOMPARE(twipsToPixels(twips), pixels);
    }

    void controlRectanglesAndBack()
    {
        QCOMPARE(twipsRect(960, 120, 2355, 675), QRect(64, 8, 157, 45));
        // The way back does not undo rounding: 1000 twips become 67 pixels, and those become 1005
        // twips.
        QCOMPARE(pixelsToTwips(67), 1005.0);
    }
};

QTEST_MAIN(TestColourTwips)
#include "test_colour_twips.moc"
