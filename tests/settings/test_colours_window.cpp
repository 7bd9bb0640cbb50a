/*
 * Drives the colours window against a real clock window on fakes, and checks its layout, focus
 * order, presets, manual colours and what it stores on OK, on the close box and on Escape. Tests
 * run between init, which builds a green on black clock and starts capturing standard error, and
 * cleanup, which destroys the clock and matches the captured failure lines with the announced
 * ones. A preset click recolours the clock at once, but colours reach the store only at OK, where
 * ticked manual colours first replace them. Loading happens inside open(), so a test must fill the
 * store before calling it.
 */
#include "Helpers.h"
#include "clock/ClockWindow.h"
#include "platform/kit/Twips.h"
#include "settings/ColoursWindow.h"
#include "store/WindowPlacement.h"
#include "support/Fakes.h"
#include "support/StderrCapture.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <cstdio>

using namespace qmbbd;
using qmbbd::test::FakeServices;
using qmbbd::test::StderrCapture;
using qmbbd::test::Writes;
using qmbbd::test::writes;

// Qt Test runs the test functions on one object, so members keep their values from one test to the
// next unless init renews them.
class ColoursWindowTest : public QObject
{
    Q_OBJECT

  private:
    // Owns the fakes and the clock. ClockBench declares the fakes first, so they exist before the
    // clock that uses them and are destroyed after it.
    std::unique_ptr<qmbbd::test::ClockBench> bench;
    // Points into bench, as clock does. Both dangle once cleanup resets bench, until init sets
    // them again.
    FakeServices* fakes = nullptr;
    ClockWindow* clock = nullptr;
    // Holds a capture only from init until takeReports; it is null outside that span.
    std::unique_ptr<StderrCapture> errors;
    // Patterns in the order their lines must appear; cleanup pairs them with the reports by index.
    QStringList expectedReports;

    // The clock is passed twice: as the window to recolour and as the Qt parent. As a child, a
    // window that a test leaves open is deleted together with the clock.
    ColoursWindow* open() { return openColoursWindow(fakes->services(), *clock, clock); }
    template <typename Control> Control* find(QWidget* window, const char* name) const
    {
        return window->findChild<Control*>(QString::fromLatin1(name));
    }
    // Goes straight into the fake's values, so it does not show up in the writes that tests
    // compare. It takes effect only if called before open().
    void store(const char* key, const char* value)
    {
        fakes->store.values.insert(QString::fromLatin1(key), QString::fromLatin1(value));
    }
    // The pattern is a regular expression and is only noted here. Nothing is compared until
    // cleanup, so the order of the calls matters, not their exact moment.
    void expectWarning(const char* pattern) { expectedReports << QString::fromLatin1(pattern); }
    // The failure lines written to standard error so far; anything else written there passes through.
    QStringList takeReports()
    {
        const QList<QByteArray> lines = errors->text().split('\n');
        // The capture has to end before the loop prints, or the lines passed through would be
        // captured again. This leaves errors null, so a second call in the same test would
        // dereference null.
        errors.reset();
        QStringList reports;
        for (const QByteArray& line : lines) {
            if (line.startsWith("qm-bbd:"))
                reports << QString::fromUtf8(line);
            else if (!line.isEmpty())
                std::fprintf(stderr, "%s\n", line.constData());
        }
        return reports;
    }

  private Q_SLOTS:
    void init()
    {
        bench = std::make_unique<qmbbd::test::ClockBench>();
        fakes = &bench->fakes;
        clock = &bench->clock;
        clock->setTextColour(green);
        clock->setBackgroundColour(black);
        // Every report of a bad colour that a test does not announce is a fault.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("^qm-bbd:")));
        expectedReports.clear();
        // Starts after the bench is built, so only output from the test itself and from the
        // teardown is counted.
        errors = std::make_unique<StderrCapture>();
    }
    void cleanup()
    {
        // Goes before takeReports, so that a report made while the windows are destroyed is still
        // captured.
        bench.reset();
        // Each announced report was made, in the order announced, and no other.
        const QStringList reports = takeReports();
        // The sizes are compared first, which keeps at(i) in range in the loop below. On a
        // mismatch the message shows all the captured reports.
        QVERIFY2(reports.size() == expectedReports.size(), qPrintable(reports.join(QLatin1Char('\n'))));
        for (qsizetype i = 0; i < reports.size(); ++i)
            QVERIFY2(QRegularExpression(expectedReports.at(i)).match(reports.at(i)).hasMatch(),
                     qPrintable(reports.at(i)));
    }

    void window()
    {
        ColoursWindow* w = open();
        QCOMPARE(w->objectName(), QStringLiteral("QM_BBD_COLORS_WINDOW"));
        QCOMPARE(w->windowTitle(), QStringLiteral("QM-BBD - V3 - SET CLOCK COLORS"));
        QCOMPARE(w->windowModality(), Qt::ApplicationModal);
        QCOMPARE(w->parentWidget(), clock);
        QVERIFY(!(w->windowFlags() & Qt::WindowMinMaxButtonsHint));
        // The store is empty here, so 1000 is the default for both the left and the top.
        const WindowPlacement p = currentPlacement(w);
        QCOMPARE(p.left, 1000.0f);
        QCOMPARE(p.top, 1000.0f);
        // The designed client area, whatever frame the window manager draws.
        QCOMPARE(w->size(), QSize(610, 213));

        QCOMPARE(find<QLabel>(w, "QM_BIM_BAM_DIAL_TITLE")->text(),
                 QStringLiteral("QUILLOW-MARSHEN - BIM-BAM-DIAL"));
        // Places are given in twips, 1440 to the inch. At 96 dpi that is 15 to a pixel, so a left
        // of 240 is 16 px and a width of 8655 is 577 px.
        QCOMPARE(find<QLabel>(w, "QM_BIM_BAM_DIAL_TITLE")->geometry(), twipsRect(240, 120, 8655, 315));
        QCOMPARE(find<QLabel>(w, "SET_TEXT_COLOR_LABEL")->text(), QStringLiteral("Set TEXT Color"));
        QCOMPARE(find<QLabel>(w, "SET_TEXT_COLOR_LABEL")->geometry(), twipsRect(240, 600, 4095, 315));
        QCOMPARE(find<QLabel>(w, "SET_BACKGROUND_COLOR_LABEL")->text(),
                 QStringLiteral("Set BACKGROUND Color"));
        QCOMPARE(find<QLabel>(w, "SET_BACKGROUND_COLOR_LABEL")->geometry(), twipsRect(4800, 600, 4095, 315));
        QCOMPARE(find<QFrame>(w, "Line1")->frameShape(), QFrame::VLine);
        // Only the position across each line is compared, the left of the vertical one and the top
        // of the horizontal one, not its length or thickness.
        QCOMPARE(find<QFrame>(w, "Line1")->geometry().left(), twipsToPixels(4560));
        QCOMPARE(find<QFrame>(w, "Line2")->frameShape(), QFrame::HLine);
        QCOMPARE(find<QFrame>(w, "Line2")->geometry().top(), twipsToPixels(2160));
        QCOMPARE(find<QPushButton>(w, "OK_BUTTON")->geometry(), twipsRect(3840, 2400, 1455, 615));
    }

    void focusOrder()
    {
        ColoursWindow* w = open();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QWidget* at = find<QPushButton>(w, "OK_BUTTON");
        QCOMPARE(w->focusWidget(), at);
        QStringList order;
        for (int i = 0; i < 20; ++i) {
            // The focus chain also holds hidden and disabled widgets, so the twenty presets must
            // follow OK directly, with no manual control or label between them.
            at = at->nextInFocusChain();
            // Keeps the first two parts of the name: BLACK_FOREGROUND_COLOR_BUTTON becomes
            // BLACK_FOREGROUND.
            order.append(at->objectName().section(QLatin1Char('_'), 0, 1));
        }
        QCOMPARE(order.join(QLatin1Char(' ')),
                 QStringLiteral("BLACK_FOREGROUND GREEN_FOREGROUND WHITE_FOREGROUND BLUE_FOREGROUND "
                                "PINK_FOREGROUND YELLOW_FOREGROUND CYAN_FOREGROUND RED_FOREGROUND "
                                "PURPLE_FOREGROUND ORANGE_FOREGROUND WHITE_BACKGROUND BLACK_BACKGROUND "
                                "YELLOW_BACKGROUND RED_BACKGROUND ORANGE_BACKGROUND BLUE_BACKGROUND "
                                "GREEN_BACKGROUND PINK_BACKGROUND CYAN_BACKGROUND PURPLE_BACKGROUND"));
    }

    void presets_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("text");
        QTest::addColumn<int>("value");
        QTest::addColumn<QPoint>("place");
        // The left and top are in twips; presets() adds the common size of 735 x 375.
        auto row = [](const char* name, bool text, int value, int left, int top) {
            QTest::newRow(name) << QString::fromLatin1(name) << text << value << QPoint(left, top);
        };
        row("BLACK_FOREGROUND_COLOR_BUTTON", true, 0, 240, 1080);
        row("WHITE_FOREGROUND_COLOR_BUTTON", true, 16777215, 1080, 1080);
        row("RED_FOREGROUND_COLOR_BUTTON", true, 255, 1920, 1080);
        row("YELLOW_FOREGROUND_COLOR_BUTTON", true, 65535, 2760, 1080);
        // Colours keep red in the lowest byte, then green, then blue. 33023 is 0x0080FF: red 255,
        // green 128, blue 0. In the same way 255 is red and 16711680, 0xFF0000, is blue.
        row("ORANGE_FOREGROUND_COLOR_BUTTON", true, 33023, 3600, 1080);
        row("GREEN_FOREGROUND_COLOR_BUTTON", true, 65280, 240, 1680);
        row("BLUE_FOREGROUND_COLOR_BUTTON", true, 16711680, 1080, 1680);
        row("CYAN_FOREGROUND_COLOR_BUTTON", true, 16776960, 1920, 1680);
        row("PINK_FOREGROUND_COLOR_BUTTON", true, 8421631, 2760, 1680);
        row("PURPLE_FOREGROUND_COLOR_BUTTON", true, 16711935, 3600, 1680);
        row("BLACK_BACKGROUND_COLOR_BUTTON", false, 0, 4800, 1080);
        row("WHITE_BACKGROUND_COLOR_BUTTON", false, 16777215, 5640, 1080);
        row("RED_BACKGROUND_COLOR_BUTTON", false, 255, 6480, 1080);
        row("YELLOW_BACKGROUND_COLOR_BUTTON", false, 65535, 7320, 1080);
        row("ORANGE_BACKGROUND_COLOR_BUTTON", false, 33023, 8160, 1080);
        // The second background row starts at 1560, while the second text row starts at 1680, so
        // the two blocks do not line up.
        row("GREEN_BACKGROUND_COLOR_BUTTON", false, 65280, 4800, 1560);
        row("BLUE_BACKGROUND_COLOR_BUTTON", false, 16711680, 5640, 1560);
        row("CYAN_BACKGROUND_COLOR_BUTTON", false, 16776960, 6480, 1560);
        row("PINK_BACKGROUND_COLOR_BUTTON", false, 8421631, 7320, 1560);
        row("PURPLE_BACKGROUND_COLOR_BUTTON", false, 16711935, 8160, 1560);
    }
    void presets()
    {
        QFETCH(QString, name);
        QFETCH(bool, text);
        QFETCH(int, value);
        QFETCH(QPoint, place);
        // Start from colours no preset has, so that every click shows.
        clock->setTextColour(0x123456);
        clock->setBackgroundColour(0x654321);
        ColoursWindow* w = open();
        auto* button = w->findChild<QPushButton*>(name);
        QVERIFY(button);
        QCOMPARE(button->geometry(), twipsRect(place.x(), place.y(), 735, 375));
        QVERIFY(button->text().isEmpty());
        // Reads the pixel in the middle of the button as painted. The button has no caption, so no
        // letter can cover that point.
        QCOMPARE(button->grab().toImage().pixelColor(button->rect().center()), toQColor(value));

        // Drops whatever opening the window may have written, so that the check below sees only
        // the click.
        fakes->store.writes.clear();
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(text ? clock->textColour() : clock->backgroundColour(), value);
        // The other colour must still be the start value, which shows that a text preset leaves
        // the background alone and the reverse.
        QCOMPARE(text ? clock->backgroundColour() : clock->textColour(), text ? 0x654321 : 0x123456);
        // A preset is shown on the clock but not stored; okWrites covers the storing.
        QVERIFY(fakes->store.writes.isEmpty());
    }

    void loadFreshStore()
    {
        ColoursWindow* w = open();
        // The order of the reads is fixed too: the place, both ticks, then both texts. Width and
        // height are read although OK writes only left and top.
        QCOMPARE(fakes->store.reads,
                 qmbbd::test::names({"COLORS-WINDOW-Left", "COLORS-WINDOW-Top", "COLORS-WINDOW-Width",
                                     "COLORS-WINDOW-Height", "MANUAL_TEXT_COLOR_TICKBOX",
                                     "MANUAL_BACKGROUND_COLOR_TICKBOX", "ENTER_TEXT_COLOR_TEXTBOX",
                                     "ENTER_BACKGROUND_COLOR_TEXTBOX"}));
        QVERIFY(fakes->store.writes.isEmpty());
        for (const char* what : {"TEXT", "BACKGROUND"}) {
            auto* tick =
                w->findChild<QCheckBox*>(QStringLiteral("MANUAL_%1_COLOR_TICKBOX").arg(QLatin1String(what)));
            auto* entry =
                w->findChild<QLineEdit*>(QStringLiteral("ENTER_%1_COLOR_TEXTBOX").arg(QLatin1String(what)));
            auto* preview =
                w->findChild<QLineEdit*>(QStringLiteral("SHOW_%1_COLOR_TEXTBOX").arg(QLatin1String(what)));
            QVERIFY(!tick->isChecked());
            QVERIFY(!entry->isEnabled());
            QVERIFY(entry->isReadOnly());
            QCOMPARE(backgroundColour(entry), lightGrey);
            // The stored default is the design text, so no change is raised and the preview keeps its green.
            QCOMPARE(backgroundColour(preview), green);
            // isHidden() tells that the control itself is hidden. A negated isVisible() would also
            // hold if merely its window were not shown.
            for (QWidget* control :
                 {static_cast<QWidget*>(tick), static_cast<QWidget*>(entry), static_cast<QWidget*>(preview)})
                QVERIFY(control->isHidden());
        }
        QCOMPARE(find<QLineEdit>(w, "ENTER_TEXT_COLOR_TEXTBOX")->text(), QStringLiteral("&H0000FF00&"));
        QCOMPARE(find<QLineEdit>(w, "ENTER_BACKGROUND_COLOR_TEXTBOX")->text(), QStringLiteral("&H00000000&"));
    }

    void loadManualTicksSet()
    {
        store("MANUAL_TEXT_COLOR_TICKBOX", "1");
        store("MANUAL_BACKGROUND_COLOR_TICKBOX", "1");
        store("ENTER_TEXT_COLOR_TEXTBOX", "&H000000FF&");
        store("ENTER_BACKGROUND_COLOR_TEXTBOX", "&H00FF0000&");
        ColoursWindow* w = open();
        for (const char* name : {"ENTER_TEXT_COLOR_TEXTBOX", "ENTER_BACKGROUND_COLOR_TEXTBOX"}) {
            auto* entry = find<QLineEdit>(w, name);
            // A ticked manual colour makes its entry editable, yet the entry stays hidden.
            QVERIFY(entry->isEnabled());
            QVERIFY(!entry->isReadOnly());
            QCOMPARE(backgroundColour(entry), systemWindowBackground());
            QVERIFY(entry->isHidden());
        }
        // These texts differ from the design's, so the previews follow them: &H000000FF& is 255,
        // red, and &H00FF0000& is 16711680, blue.
        QCOMPARE(backgroundColour(find<QLineEdit>(w, "SHOW_TEXT_COLOR_TEXTBOX")), red);
        QCOMPARE(backgroundColour(find<QLineEdit>(w, "SHOW_BACKGROUND_COLOR_TEXTBOX")), 16711680);
        // Loading shows nothing on the clock yet.
        QCOMPARE(clock->textColour(), green);
        QCOMPARE(clock->backgroundColour(), black);

        // The manual colours override the presets clicked before OK.
        find<QPushButton>(w, "YELLOW_FOREGROUND_COLOR_BUTTON")->click();
        find<QPushButton>(w, "WHITE_BACKGROUND_COLOR_BUTTON")->click();
        // OK applies the manual texts to the clock before it stores the clock's colours, so the
        // store gets 255 and 16711680 and not the yellow and white just clicked.
        find<QPushButton>(w, "OK_BUTTON")->click();
        QCOMPARE(clock->textColour(), red);
        QCOMPARE(clock->backgroundColour(), 16711680);
        QCOMPARE(fakes->store.values.value(QStringLiteral("CLOCK_FORECOLOR")), QStringLiteral("255"));
        QCOMPARE(fakes->store.values.value(QStringLiteral("CLOCK_BACKCOLOR")), QStringLiteral("16711680"));
    }

    void manualTickRule()
    {
        ColoursWindow* w = open();
        auto* tick = find<QCheckBox>(w, "MANUAL_BACKGROUND_COLOR_TICKBOX");
        auto* entry = find<QLineEdit>(w, "ENTER_BACKGROUND_COLOR_TEXTBOX");
        // setChecked() works on a hidden tick box and raises its change signal, so the rule can be
        // tested without a mouse.
        tick->setChecked(true);
        QVERIFY(entry->isEnabled() && !entry->isReadOnly());
        QCOMPARE(backgroundColour(entry), systemWindowBackground());
        // Each tick governs its own entry only: the text colour's stays disabled.
        QVERIFY(!find<QLineEdit>(w, "ENTER_TEXT_COLOR_TEXTBOX")->isEnabled());
        tick->setChecked(false);
        QVERIFY(!entry->isEnabled() && entry->isReadOnly());
        QCOMPARE(backgroundColour(entry), lightGrey);
    }

    void okWrites()
    {
        // A negative place must come back unchanged, not be pulled to zero or to the default.
        fakes->store.values.insert(QStringLiteral("COLORS-WINDOW-Left"), QStringLiteral("-450"));
        QPointer<ColoursWindow> w = open();
        find<QPushButton>(w, "RED_FOREGROUND_COLOR_BUTTON")->click();
        find<QPushButton>(w, "OK_BUTTON")->click();
        // The place appears twice: once at the head of what OK writes, and once at the end, the
        // same pair that closing alone writes. The background is 0 because init set it to black
        // and no background preset was clicked.
        QCOMPARE(fakes->store.writes, writes({{"COLORS-WINDOW-Left", "-450"},
                                              {"COLORS-WINDOW-Top", "1000"},
                                              {"CLOCK_FORECOLOR", "255"},
                                              {"CLOCK_BACKCOLOR", "0"},
                                              {"MANUAL_TEXT_COLOR_TICKBOX", "0"},
                                              {"MANUAL_BACKGROUND_COLOR_TICKBOX", "0"},
                                              {"ENTER_TEXT_COLOR_TEXTBOX", "&H0000FF00&"},
                                              {"ENTER_BACKGROUND_COLOR_TEXTBOX", "&H00000000&"},
                                              {"COLORS-WINDOW-Left", "-450"},
                                              {"COLORS-WINDOW-Top", "1000"}}));
        // The window is deleted some time after it closes, so the test waits for the QPointer to
        // turn null.
        QTRY_VERIFY(w.isNull());
    }

    void closeBoxKeepsColoursWritesPosition()
    {
        QPointer<ColoursWindow> w = open();
        find<QPushButton>(w, "PURPLE_FOREGROUND_COLOR_BUTTON")->click();
        find<QPushButton>(w, "CYAN_BACKGROUND_COLOR_BUTTON")->click();
        w->close();
        QTRY_VERIFY(w.isNull());
        // Compared after the window is gone, so a late write during its deletion would be noticed
        // too.
        QCOMPARE(fakes->store.writes,
                 writes({{"COLORS-WINDOW-Left", "1000"}, {"COLORS-WINDOW-Top", "1000"}}));
        QCOMPARE(clock->textColour(), 16711935);
        QCOMPARE(clock->backgroundColour(), 16776960);
    }

    // Escape is the close box: the place is written, the clock keeps the preset but it is not stored.
    void escapeClosesAsTheCloseBox()
    {
        QPointer<ColoursWindow> w = open();
        QVERIFY(QTest::qWaitForWindowActive(w));
        find<QPushButton>(w, "RED_FOREGROUND_COLOR_BUTTON")->click();
        // The key goes to the control with the focus, as a real key press would, and must reach
        // the window from there.
        QTest::keyClick(w->focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(w.isNull());
        QCOMPARE(fakes->store.writes,
                 writes({{"COLORS-WINDOW-Left", "1000"}, {"COLORS-WINDOW-Top", "1000"}}));
        QCOMPARE(clock->textColour(), 255);
    }

    // A manual text colour as OK applies it: valid texts recolour the clock, others leave it as it was
    // with one line on standard error each time the text is read (the preview at load, the clock at OK).
    void colourTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected"); // -1: no colour
        auto row = [](const char* name, const char* text, int expected) {
            QTest::newRow(name) << QString::fromLatin1(text) << expected;
        };
        row("hex with closing &", "&H000000FF&", 255);
        row("hex lower case, no closing &", "&hff", 255);
        // Reading stops at G, so the digits are 00FF, which is 255.
        row("hex ends at first other character", "&H00FFG0&", 255);
        row("hex after spaces", "  &H0000FF00&", 65280);
        row("decimal", "33023", 33023);
        row("decimal leading number", "65280 green", 65280);
        row("decimal fraction rounds", "254.6", 255);
        // An exact half goes to the even neighbour, so 254.5 gives 254, while 254.6 above gives
        // 255.
        row("decimal half rounds to even", "254.5", 254);
        row("largest colour", "16777215", 16777215);
        // 0x1000000 is 16777216, one more than the largest colour in the row above.
        row("hex beyond 24 bits", "&H01000000&", -1);
        // Needs 33 bits. It must be refused as a whole; cut to its low 24 bits it would pass as
        // white.
        row("hex beyond 32 bits", "&H1FFFFFFFF&", -1);
        row("decimal beyond 24 bits", "16777216", -1);
        row("negative", "-1", -1);
        row("empty", "", -1);
        row("no number", "green", -1);
        // The prefix alone, with no digits after it, is not read as 0, which would be black.
        row("bare &H", "&H&", -1);
    }
    void colourTexts()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        // Without the tick, OK would leave the manual text unused and the clock's colour would not
        // depend on it.
        store("MANUAL_TEXT_COLOR_TICKBOX", "1");
        fakes->store.values.insert(QStringLiteral("ENTER_TEXT_COLOR_TEXTBOX"), text);
        clock->setTextColour(0x123456);
        if (expected < 0)
            expectWarning(
                "^qm-bbd: ENTER_TEXT_COLOR_TEXTBOX holds .*no colour; the preview keeps its colour$");
        ColoursWindow* w = open();
        // A bad text leaves the preview in its design green, not in the clock's present colour.
        QCOMPARE(backgroundColour(find<QLineEdit>(w, "SHOW_TEXT_COLOR_TEXTBOX")),
                 expected < 0 ? green : expected);
        // The text is read a second time at OK, so a bad one gives two reports: the preview's
        // first, then the clock's.
        if (expected < 0)
            expectWarning(
                "^qm-bbd: ENTER_TEXT_COLOR_TEXTBOX holds .*no colour; the clock keeps its text colour$");
        find<QPushButton>(w, "OK_BUTTON")->click();
        QCOMPARE(clock->textColour(), expected < 0 ? 0x123456 : expected);
        // For a bad text the clock's own colour is stored: 0x123456 is written as 1193046.
        QCOMPARE(fakes->store.values.value(QStringLiteral("CLOCK_FORECOLOR")),
                 QString::number(expected < 0 ? 0x123456 : expected));
        // The text is stored as it was entered, even when it gives no colour.
        QCOMPARE(fakes->store.values.value(QStringLiteral("ENTER_TEXT_COLOR_TEXTBOX")), text);
    }
};

// Supplies main() with the QApplication that widgets need. The moc include below it is required
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(ColoursWindowTest)
#include "test_colours_window.moc"
