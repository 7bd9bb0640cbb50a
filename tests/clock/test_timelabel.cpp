#include "clock/TimeLabel.h"
#include "platform/kit/Colour.h"
#include "platform/kit/Controls.h"

#include <QApplication>
#include <QBackingStore>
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

// The screens of the test, one per scale (see scaled-screens.json).
const QList<qreal> scales{1, 1.25, 1.5, 1.75, 2};

QScreen* screenAt(qreal scale)
{
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->devicePixelRatio() == scale)
            return screen;
    }
    return nullptr;
}

// The time label and a plain QLabel set up alike, one above the other in one window, so both go through
// the same buffer; each is compared as the screen shows it, in device pixels. The plain label lies a
// multiple of 4 pixels lower, so that at every scale here its edges fall on the same fractions of a
// device pixel as the time label's; the time label's place puts them between device pixels.
struct SideBySide
{
    QWidget window;
    TimeLabel* timeLabel = new TimeLabel(&window);
    QLabel* plain = new QLabel(&window);

    explicit SideBySide(const Look& look, qreal scale = 1)
    {
        window.resize(look.size.width() + 10, 2 * look.size.height() + 30);
        moveTo(scale);
        for (QLabel* label : {static_cast<QLabel*>(timeLabel), plain}) {
            label->setFont(unkerned(look.font));
            label->setAlignment(Qt::AlignCenter);
            label->setFrameStyle(QFrame::Box | QFrame::Plain);
            label->setLineWidth(1);
            label->resize(look.size);
            setColours(label, look.text, look.background);
        }
        timeLabel->move(5, 5);
        plain->move(5, 5 + (look.size.height() + 12) / 4 * 4);
    }

    void moveTo(qreal scale)
    {
        QScreen* screen = screenAt(scale);
        QVERIFY2(screen, "no screen of that scale: see main()");
        window.move(screen->geometry().topLeft() + QPoint(20, 20));
    }

    // What the window's buffer holds where the label lies, in device pixels: what the screen shows.
    QImage shown(QWidget* label)
    {
        QBackingStore* store = window.backingStore();
        store->beginPaint(QRegion());
        const QPaintDevice* device = store->paintDevice();
        const QImage buffer =
            device->devType() == QInternal::Image ? static_cast<const QImage*>(device)->copy() : QImage();
        store->endPaint();
        const qreal ratio = buffer.devicePixelRatio();
        const QPoint at = label->mapTo(&window, QPoint());
        return buffer.copy(QRectF(QPointF(at) * ratio, QSizeF(label->size()) * ratio).toAlignedRect());
    }

    // The time label shows `text` the way the clock sets it; the plain label gets it as any label does.
    void show(const QString& text)
    {
        QCoreApplication::processEvents(); // what the clock's event loop does between two seconds
        timeLabel->showText(text);
        plain->setText(text);
        plain->repaint();
    }

    // Both labels show texts[from] onward; the first text at which the screen differs, or none.
    QString firstDifference(const QStringList& texts, qsizetype from)
    {
        for (qsizetype i = from; i < texts.size(); ++i) {
            show(texts[i]);
            if (shown(timeLabel) != shown(plain))
                return texts[i];
        }
        return QString();
    }
};

QStringList seconds(const QString& from, int count, const QString& format,
                    const QLocale& locale = QLocale::c())
{
    QStringList texts;
    const QTime start = QTime::fromString(from, QStringLiteral("HH:mm:ss"));
    for (int s = 0; s < count; ++s)
        texts.append(locale.toString(start.addSecs(s), format));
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
        QTest::addColumn<qreal>("scale");
        const QFont design = designFont(QStringLiteral("Arial"), 26.25, true);
        const QSize box(157, 45);
        const QString h24 = QStringLiteral("HH:mm:ss");
        const QString h12 = QStringLiteral("h:mm:ss AP");
        // Twice over: the second time the digits come from the copies made the first time.
        const QStringList everyDigit = seconds(QStringLiteral("09:58:50"), 75, h24) +
                                       seconds(QStringLiteral("19:59:58"), 4, h24) +
                                       seconds(QStringLiteral("23:59:58"), 4, h24) +
                                       seconds(QStringLiteral("11:10:58"), 16, h24); // "11" is kerned
        const QLocale egypt(QLocale::Arabic, QLocale::Egypt);
        const QList<std::tuple<const char*, Look, QStringList>> rows{
            {"design, every digit in every place", Look{design, green, black, box}, everyDigit + everyDigit},
            {"12-hour text wider than eight characters",
             Look{designFont(QStringLiteral("Arial"), 15, true), green, black, box},
             seconds(QStringLiteral("12:59:55"), 8, h12) + seconds(QStringLiteral("09:59:57"), 5, h12) +
                 seconds(QStringLiteral("11:59:58"), 4, h12)},
            {"other colours, smaller font",
             Look{designFont(QStringLiteral("Arial"), 12, false), red, cyan, box},
             seconds(QStringLiteral("07:05:09"), 13, h24)},
            {"text wider than the label",
             Look{designFont(QStringLiteral("Arial"), 40, true), yellow, black, box},
             seconds(QStringLiteral("10:10:07"), 5, h24)},
            {"Arabic-Indic digits", Look{design, green, black, box},
             seconds(QStringLiteral("09:59:50"), 15, h24, egypt)},
            {"right-to-left text", Look{designFont(QStringLiteral("Arial"), 15, true), green, black, box},
             seconds(QStringLiteral("11:59:55"), 8, QStringLiteral("h:mm:ss AP"), egypt)},
        };
        for (const qreal scale : scales) {
            for (const auto& [name, look, texts] : rows)
                QTest::addRow("%s, %g %%", name, scale * 100) << look << texts << scale;
        }
    }

    // The new second is compared with a plain label after each step, over runs of seconds so that the
    // time label repaints single digits, several digits and all of itself.
    void drawsWhatAPlainLabelDraws()
    {
        QFETCH(Look, look);
        QFETCH(QStringList, texts);
        QFETCH(qreal, scale);
        SideBySide labels(look, scale);
        labels.show(texts.first());
        labels.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&labels.window));
        QCOMPARE(labels.window.devicePixelRatioF(), scale);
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
        QTest::addColumn<qreal>("scale");
        const QFont design = designFont(QStringLiteral("Arial"), 26.25, true);
        const QFont small = designFont(QStringLiteral("Arial"), 15, true);
        const QList<std::tuple<const char*, QFont, QStringList, int>> rows{
            {"24-hour, minutes, hours and ones", design,
             seconds(QStringLiteral("09:59:50"), 30, QStringLiteral("HH:mm:ss")) +
                 seconds(QStringLiteral("11:10:58"), 16, QStringLiteral("HH:mm:ss")),
             1},
            {"12-hour, morning to afternoon", small,
             seconds(QStringLiteral("11:59:50"), 20, QStringLiteral("h:mm:ss AP")), 2},
            {"12-hour, one hour digit to two", small,
             seconds(QStringLiteral("09:59:55"), 10, QStringLiteral("h:mm:ss AP")), 2},
            {"small regular font", designFont(QStringLiteral("Arial"), 12, false),
             seconds(QStringLiteral("07:05:09"), 60, QStringLiteral("HH:mm:ss")), 1},
        };
        for (const qreal scale : scales) {
            for (const auto& [name, font, texts, shapes] : rows)
                QTest::addRow("%s, %g %%", name, scale * 100) << font << texts << shapes << scale;
        }
    }

    void showsNewSecondsWithoutQLabel()
    {
        QFETCH(QFont, font);
        QFETCH(QStringList, texts);
        QFETCH(int, shapes);
        QFETCH(qreal, scale);
        SideBySide labels(Look{font, green, black, QSize(157, 45)}, scale);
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

    // The window moves to a screen of another scale: QLabel paints the first second there, and the next
    // ones come from faces drawn for that scale.
    void followsTheWindowToAnotherScale_data()
    {
        QTest::addColumn<qreal>("from");
        QTest::addColumn<qreal>("to");
        QTest::newRow("100 % to 150 %") << 1.0 << 1.5;
        QTest::newRow("200 % to 125 %") << 2.0 << 1.25;
        QTest::newRow("175 % to 100 %") << 1.75 << 1.0;
    }

    void followsTheWindowToAnotherScale()
    {
        QFETCH(qreal, from);
        QFETCH(qreal, to);
        SideBySide labels(
            Look{designFont(QStringLiteral("Arial"), 26.25, true), green, black, QSize(157, 45)}, from);
        labels.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&labels.window));
        const QStringList texts = seconds(QStringLiteral("08:59:50"), 24, QStringLiteral("HH:mm:ss"));
        for (qsizetype i = 0; i < texts.size(); ++i) {
            if (i == 12) {
                labels.moveTo(to);
                QTRY_COMPARE(labels.window.devicePixelRatioF(), to);
            }
            const int painted = labels.timeLabel->plainPaints();
            labels.show(texts[i]);
            if (labels.shown(labels.timeLabel) != labels.shown(labels.plain))
                QFAIL(qPrintable(QStringLiteral("differs at ") + texts[i]));
            if (i >= 2 && i != 12)
                QCOMPARE(labels.timeLabel->plainPaints(), painted);
        }
    }

    // A window smaller than the label's place has a buffer that ends before the label does: a new second
    // writes nothing there (under ASan a write past the buffer fails the test), and once the window is
    // large again the seconds come from the faces again.
    void staysInsideTheWindowsBuffer_data()
    {
        QTest::addColumn<qreal>("scale");
        for (const qreal scale : scales)
            QTest::addRow("%g %%", scale * 100) << scale;
    }

    void staysInsideTheWindowsBuffer()
    {
        QFETCH(qreal, scale);
        SideBySide labels(
            Look{designFont(QStringLiteral("Arial"), 26.25, true), green, black, QSize(157, 45)}, scale);
        const QSize designed = labels.window.size();
        labels.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&labels.window));
        const QStringList texts = seconds(QStringLiteral("10:59:50"), 30, QStringLiteral("HH:mm:ss"));
        for (qsizetype i = 0; i < 10; ++i)
            labels.show(texts[i]);
        labels.window.resize(30, 12);
        QTRY_COMPARE(labels.window.backingStore()->size(), QSize(30, 12));
        QCoreApplication::processEvents();
        for (qsizetype i = 10; i < 20; ++i) {
            const int painted = labels.timeLabel->plainPaints();
            labels.show(texts[i]);
            QCOMPARE(labels.timeLabel->text(), texts[i]);
            QCOMPARE(labels.timeLabel->plainPaints(), painted + 1);
        }
        labels.window.resize(designed);
        QTRY_COMPARE(labels.window.backingStore()->size(), designed);
        labels.show(texts[20]);
        const int painted = labels.timeLabel->plainPaints();
        QCOMPARE(labels.firstDifference(texts, 21), QString());
        QCOMPARE(labels.timeLabel->plainPaints(), painted);
    }

    // The clock sets its first seconds before its window opens, when the window has no buffer yet; the
    // seconds after it opens still come from faces, not from QLabel.
    void putsSecondsAfterStartingHidden_data() { staysInsideTheWindowsBuffer_data(); }

    void putsSecondsAfterStartingHidden()
    {
        QFETCH(qreal, scale);
        SideBySide labels(
            Look{designFont(QStringLiteral("Arial"), 26.25, true), green, black, QSize(157, 45)}, scale);
        const QStringList texts = seconds(QStringLiteral("08:29:55"), 20, QStringLiteral("HH:mm:ss"));
        for (qsizetype i = 0; i < 3; ++i)
            labels.show(texts[i]);
        labels.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&labels.window));
        labels.show(texts[3]);
        const int painted = labels.timeLabel->plainPaints();
        QCOMPARE(labels.firstDifference(texts, 4), QString());
        QCOMPARE(labels.timeLabel->plainPaints(), painted);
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
            Look{designFont(QStringLiteral("Arial"), 26.25, true), green, black, QSize(157, 45)}, 1.5);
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

int main(int argc, char** argv)
{
    // The screens of every scale are set here rather than by CTest's environment, which Wine does not
    // hand on to a Windows program.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" QMBBD_SCALED_SCREENS);
    qputenv("QT_SCREEN_SCALE_FACTORS", "s100=1;s125=1.25;s150=1.5;s175=1.75;s200=2");
    QApplication app(argc, argv);
    TestTimeLabel test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_timelabel.moc"
