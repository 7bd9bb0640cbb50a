#include "clock/TimeLabel.h"
#include "platform/Colour.h"
#include "platform/Controls.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>

using namespace qmbbd;

namespace {

// The label never kerns; the plain label it is compared with gets the same font unkerned.
QFont unkerned(QFont font)
{
    font.setKerning(false);
    return font;
}

struct Look
{
    QFont font;
    ColourValue text;
    ColourValue background;
    QSize size;
};

// The time label and a plain QLabel set up alike, side by side in one window, so both go through the
// same buffer; each is compared as the screen shows it.
struct SideBySide
{
    QWidget window;
    TimeLabel* timeLabel = new TimeLabel(&window);
    QLabel* plain = new QLabel(&window);

    explicit SideBySide(const Look& look)
    {
        window.resize(look.size.width() + 10, 2 * look.size.height() + 30);
        for (QLabel* label : {static_cast<QLabel*>(timeLabel), plain}) {
            label->setFont(unkerned(look.font));
            label->setAlignment(Qt::AlignCenter);
            label->setFrameStyle(QFrame::Box | QFrame::Plain);
            label->setLineWidth(1);
            label->resize(look.size);
            setColours(label, look.text, look.background);
        }
        timeLabel->move(5, 5);
        plain->move(5, look.size.height() + 20);
    }

    QImage shown(QWidget* label)
    {
        const QPoint at = label->mapTo(&window, QPoint());
        return window.windowHandle()
            ->screen()
            ->grabWindow(window.winId(), at.x(), at.y(), label->width(), label->height())
            .toImage();
    }

    // The time label shows `text` the way the clock sets it; the plain label gets it as any label does.
    void show(const QString& text)
    {
        QCoreApplication::processEvents(); // what the clock's event loop does between two seconds
        timeLabel->showText(text);
        plain->setText(text);
        plain->repaint();
    }
};

QStringList seconds(const QString& from, int count, const QString& format)
{
    QStringList texts;
    const QTime start = QTime::fromString(from, QStringLiteral("HH:mm:ss"));
    for (int s = 0; s < count; ++s)
        texts.append(QLocale::c().toString(start.addSecs(s), format));
    return texts;
}

} // namespace

Q_DECLARE_METATYPE(Look)

class TestTimeLabel : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase() { installDesignFonts(); }

    void drawsWhatAPlainLabelDraws_data()
    {
        QTest::addColumn<Look>("look");
        QTest::addColumn<QStringList>("texts");
        const QFont design = designFont(QStringLiteral("Arial"), 26.25, true);
        const QSize box(157, 45);
        const QString h24 = QStringLiteral("HH:mm:ss");
        const QString h12 = QStringLiteral("h:mm:ss AP");
        // Twice over: the second time the digits come from the copies made the first time.
        const QStringList everyDigit = seconds(QStringLiteral("09:58:50"), 75, h24) +
                                       seconds(QStringLiteral("19:59:58"), 4, h24) +
                                       seconds(QStringLiteral("23:59:58"), 4, h24) +
                                       seconds(QStringLiteral("11:10:58"), 16, h24); // "11" is kerned
        QTest::newRow("design, every digit in every place")
            << Look{design, green, black, box} << everyDigit + everyDigit;
        QTest::newRow("12-hour text wider than eight characters")
            << Look{designFont(QStringLiteral("Arial"), 15, true), green, black, box}
            << seconds(QStringLiteral("12:59:55"), 8, h12) + seconds(QStringLiteral("09:59:57"), 5, h12) +
                   seconds(QStringLiteral("11:59:58"), 4, h12);
        QTest::newRow("other colours, smaller font")
            << Look{designFont(QStringLiteral("Arial"), 12, false), red, cyan, box}
            << seconds(QStringLiteral("07:05:09"), 13, h24);
        QTest::newRow("text wider than the label")
            << Look{designFont(QStringLiteral("Arial"), 40, true), yellow, black, box}
            << seconds(QStringLiteral("10:10:07"), 5, h24);
    }

    // The new second is compared with a plain label after each step, over runs of seconds so that the
    // time label repaints single digits, several digits and all of itself.
    void drawsWhatAPlainLabelDraws()
    {
        QFETCH(Look, look);
        QFETCH(QStringList, texts);
        SideBySide labels(look);
        labels.show(texts.first());
        labels.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&labels.window));
        for (const QString& text : texts) {
            labels.show(text);
            QCOMPARE(labels.timeLabel->text(), text);
            const QImage expected = labels.shown(labels.plain);
            QVERIFY(!expected.isNull());
            if (labels.shown(labels.timeLabel) != expected)
                QFAIL(qPrintable(QStringLiteral("differs at ") + text));
        }
    }

    // Once QLabel has painted a text, the next seconds of its shape come from the faces: QLabel paints
    // again only where the text takes another shape (a new hour of one digit more, AM to PM).
    void showsNewSecondsWithoutQLabel_data()
    {
        QTest::addColumn<QFont>("font");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("shapes");
        const QFont design = designFont(QStringLiteral("Arial"), 26.25, true);
        QTest::newRow("24-hour, minutes, hours and ones")
            << design
            << seconds(QStringLiteral("09:59:50"), 30, QStringLiteral("HH:mm:ss")) +
                   seconds(QStringLiteral("11:10:58"), 16, QStringLiteral("HH:mm:ss"))
            << 1;
        QTest::newRow("12-hour, morning to afternoon")
            << designFont(QStringLiteral("Arial"), 15, true)
            << seconds(QStringLiteral("11:59:50"), 20, QStringLiteral("h:mm:ss AP")) << 2;
        QTest::newRow("12-hour, one hour digit to two")
            << designFont(QStringLiteral("Arial"), 15, true)
            << seconds(QStringLiteral("09:59:55"), 10, QStringLiteral("h:mm:ss AP")) << 2;
        QTest::newRow("small regular font")
            << designFont(QStringLiteral("Arial"), 12, false)
            << seconds(QStringLiteral("07:05:09"), 60, QStringLiteral("HH:mm:ss")) << 1;
    }

    void showsNewSecondsWithoutQLabel()
    {
        QFETCH(QFont, font);
        QFETCH(QStringList, texts);
        QFETCH(int, shapes);
        SideBySide labels(Look{font, green, black, QSize(157, 45)});
        labels.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&labels.window));
        const int painted = labels.timeLabel->plainPaints();
        for (const QString& text : texts) {
            labels.show(text);
            if (labels.shown(labels.timeLabel) != labels.shown(labels.plain))
                QFAIL(qPrintable(QStringLiteral("differs at ") + text));
        }
        QCOMPARE(labels.timeLabel->plainPaints() - painted, shapes);
    }

    // A font that kerns is taken unkerned: kerning would move the text with its digits' values.
    void neverKerns()
    {
        TimeLabel label;
        QFont kerned = designFont(QStringLiteral("Arial"), 26.25, true);
        kerned.setKerning(true);
        label.setFont(kerned);
        QVERIFY(!label.font().kerning());
        QCOMPARE(label.font().pointSizeF(), 26.25);
    }

    // A change of font, colours or size between two seconds shows at the next one, still exact.
    void followsChangesOfItsLook_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("font") << QStringLiteral("font");
        QTest::newRow("colours") << QStringLiteral("colours");
        QTest::newRow("size") << QStringLiteral("size");
        QTest::newRow("alignment") << QStringLiteral("alignment");
        QTest::newRow("another window active") << QStringLiteral("active");
        QTest::newRow("disabled") << QStringLiteral("disabled");
    }

    void followsChangesOfItsLook()
    {
        QFETCH(QString, change);
        SideBySide labels(
            Look{designFont(QStringLiteral("Arial"), 26.25, true), green, black, QSize(157, 45)});
        labels.window.show();
        labels.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&labels.window));
        const QStringList texts = seconds(QStringLiteral("12:00:00"), 24, QStringLiteral("HH:mm:ss"));
        QWidget other;
        other.resize(50, 50);
        // Colours that differ in an inactive window show the change of activation.
        for (QLabel* label : {static_cast<QLabel*>(labels.timeLabel), labels.plain}) {
            QPalette colours = label->palette();
            colours.setColor(QPalette::Inactive, QPalette::WindowText, toQColor(yellow));
            label->setPalette(colours);
        }
        for (qsizetype i = 0; i < texts.size(); ++i) {
            if (i == 12) {
                for (QLabel* label : {static_cast<QLabel*>(labels.timeLabel), labels.plain}) {
                    if (change == QLatin1String("font"))
                        label->setFont(unkerned(designFont(QStringLiteral("Arial"), 20, true)));
                    else if (change == QLatin1String("colours"))
                        setColours(label, yellow, red);
                    else if (change == QLatin1String("size"))
                        label->resize(140, 40);
                    else if (change == QLatin1String("alignment"))
                        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
                    else if (change == QLatin1String("disabled"))
                        label->setEnabled(false);
                }
                if (change == QLatin1String("active")) {
                    // A window of the program's own takes the activation, as its settings window does.
                    other.show();
                    other.activateWindow();
                    QTRY_VERIFY(!labels.window.isActiveWindow());
                }
            }
            labels.show(texts[i]);
            QTRY_COMPARE(labels.shown(labels.timeLabel), labels.shown(labels.plain));
        }
    }
};

QTEST_MAIN(TestTimeLabel)
#include "test_timelabel.moc"
