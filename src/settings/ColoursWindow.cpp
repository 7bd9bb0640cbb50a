/*
 * Builds the dialog that recolours the clock's text and background, and stores the outcome. Preset
 * clicks go straight to the clock, which holds the current colours while the window is open;
 * nothing about them is stored until onOk(). That step lets ticked manual entries override the
 * clock first, then reads the colours back from it and writes them with the ticks and entry texts.
 * Controls must be built before load() fills them, because it dereferences their pointers. Every
 * close through done() also writes the window's position.
 */
#include "settings/ColoursWindow.h"

#include "clock/ClockWindow.h"
#include "platform/Report.h"
#include "platform/kit/CaptionFit.h"
#include "platform/kit/Line.h"
#include "platform/kit/ModalWindow.h"
#include "store/TypedSettings.h"
#include "store/WindowPlacement.h"

#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>

namespace qmbbd {

namespace {

// One row per colour; the same row places its text preset and its background preset.
struct Preset
{
    // Upper case, because it becomes part of the button's object name and must match the words in
    // the focus order tables exactly.
    const char* word;
    // Red is in the low byte and blue in the high one: ORANGE is 33023 = 128 * 256 + 255, so red
    // 255, green 128, blue 0.
    ColourValue value;
    int textLeft, textTop;
    int backgroundLeft, backgroundTop;
};

// clang-format off
constexpr Preset presets[] = {
    {"BLACK",  0,        240,  1080, 4800, 1080},
    {"WHITE",  16777215, 1080, 1080, 5640, 1080},
    {"RED",    255,      1920, 1080, 6480, 1080},
    {"YELLOW", 65535,    2760, 1080, 7320, 1080},
    {"ORANGE", 33023,    3600, 1080, 8160, 1080},
    {"GREEN",  65280,    240,  1680, 4800, 1560},
    {"BLUE",   16711680, 1080, 1680, 5640, 1560},
    {"CYAN",   16776960, 1920, 1680, 6480, 1560},
    {"PINK",   8421631,  2760, 1680, 7320, 1560},
    {"PURPLE", 16711935, 3600, 1680, 8160, 1560},
};
// clang-format on

constexpr ColourValue white = 0xFFFFFF;

// Columns are 840 apart, so 735 leaves a gap of 105. The last background column ends at 8160 + 735
// = 8895, level with the title's right edge at 240 + 8655.
constexpr int presetWidth = 735;
// Must stay below 480, the distance between the two background rows (1080 and 1560), or they
// overlap; the text rows are 600 apart.
constexpr int presetHeight = 375;

// Tab order after OK: the text presets, then the background presets.
constexpr const char* textFocusOrder[] = {"BLACK",  "GREEN", "WHITE", "BLUE",   "PINK",
                                          "YELLOW", "CYAN",  "RED",   "PURPLE", "ORANGE"};
// Holds the same ten words in another order. A word missing from the presets would make
// findChild() return null and break the tab chain at that point.
constexpr const char* backgroundFocusOrder[] = {"WHITE", "BLACK", "YELLOW", "RED",  "ORANGE",
                                                "BLUE",  "GREEN", "PINK",   "CYAN", "PURPLE"};

// The hidden manual controls of one colour: tick at (left, 4080), entry beside it, preview below.
struct ManualDesign
{
    const char* what;
    int left, tickWidth, entryLeft;
    ColourValue entryColour;
};

// The entry colour is only a first value: load() replaces the text with the stored one.
constexpr ManualDesign manualTextDesign{"TEXT", 240, 1815, 2880, green};
constexpr ManualDesign manualBackgroundDesign{"BACKGROUND", 4920, 2535, 7560, black};

// Used both to name a button and to find it again for the tab order, so the two cannot drift
// apart.
QString presetName(const char* word, bool text)
{
    return QString::fromLatin1(word) +
           (text ? QStringLiteral("_FOREGROUND_COLOR_BUTTON") : QStringLiteral("_BACKGROUND_COLOR_BUTTON"));
}

// The style sheet replaces the native button drawing, focus mark included, hence the separate
// dashed border for the focused state.
void paintFace(QPushButton* button, ColourValue value)
{
    const QString colour = toQColor(value).name();
    button->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; border: 1px solid #808080; }"
                                         "QPushButton:focus { border: 2px dashed #808080; }")
                              .arg(colour));
}

// The colour an entry's text gives, or nothing with one line on standard error.
std::optional<ColourValue> entryColour(const QLineEdit* entry, const char* consequence)
{
    // The message is filled by a single arg() call with three arguments, so a "%3" typed into the
    // entry is shown as it is and not taken for a placeholder.
    const std::optional<ColourValue> colour = parseColourText(entry->text());
    if (!colour)
        reportFailure(
            QStringLiteral("%1 holds %2, which is no colour; %3")
                .arg(entry->objectName(), quotedForReport(entry->text()), QLatin1String(consequence)));
    return colour;
}

} // namespace

// The services are copied, but the clock is held by reference and must outlive the window.
ColoursWindow::ColoursWindow(const Services& services, ClockWindow& clock, QWidget* owner)
    : QDialog(owner), services_(services), clock_(clock)
{
    makeModalWindow(this, QStringLiteral("QM_BBD_COLORS_WINDOW"),
                    QStringLiteral("QM-BBD - V3 - SET CLOCK COLORS"), EscapeKey::Closes);
    buildControls();
    load();
}

void ColoursWindow::buildControls()
{
    makeTitleLabel(this, QStringLiteral("QM_BIM_BAM_DIAL_TITLE"),
                   QStringLiteral("QUILLOW-MARSHEN - BIM-BAM-DIAL"), {240, 120, 8655, 315});
    makeTitleLabel(this, QStringLiteral("SET_TEXT_COLOR_LABEL"), QStringLiteral("Set TEXT Color"),
                   {240, 600, 4095, 315});
    makeTitleLabel(this, QStringLiteral("SET_BACKGROUND_COLOR_LABEL"), QStringLiteral("Set BACKGROUND Color"),
                   {4800, 600, 4095, 315});
    makeLine(this, QStringLiteral("Line1"), QFrame::VLine, QFrame::Plain, {4560, 600, 15, 1560});
    makeLine(this, QStringLiteral("Line2"), QFrame::HLine, QFrame::Plain, {240, 2160, 8640, 15});

    // Made before the presets because buildPresets() starts the tab chain from it.
    okButton_ = makeButton(this, QStringLiteral("OK_BUTTON"), QStringLiteral("OK"), {3840, 2400, 1455, 615});
    okButton_->setFocus();
    connect(okButton_, &QPushButton::clicked, this, &ColoursWindow::onOk);
    buildPresets();

    manualText_ = buildManual(true);
    manualBackground_ = buildManual(false);
    // Comes after the last control is made, so that the manual ones are among the children too.
    fitCaptions(this);
}

void ColoursWindow::buildPresets()
{
    for (const Preset& p : presets) {
        for (const bool text : {true, false}) {
            const TwipsRect place =
                text ? TwipsRect{p.textLeft, p.textTop, presetWidth, presetHeight}
                     : TwipsRect{p.backgroundLeft, p.backgroundTop, presetWidth, presetHeight};
            QPushButton* button = makeButton(this, presetName(p.word, text), QString(), place);
            paintFace(button, p.value);
            // The face shows the colour; a screen reader says it, and the side it sets.
            button->setAccessibleName(
                (text ? QStringLiteral("Text colour ") : QStringLiteral("Background colour ")) +
                QString::fromLatin1(p.word).toLower());
            // The handler runs long after this loop has ended, so it captures the colour and the
            // side by value.
            const ColourValue value = p.value;
            connect(button, &QPushButton::clicked, this, [this, value, text] {
                text ? clock_.setTextColour(value) : clock_.setBackgroundColour(value);
            });
        }
    }
    // Each link starts where the last one ended: OK, BLACK text, GREEN text and so on to ORANGE
    // text, then WHITE background.
    QWidget* previous = okButton_;
    auto chain = [&](const char* word, bool text) {
        QWidget* next = findChild<QPushButton*>(presetName(word, text));
        setTabOrder(previous, next);
        previous = next;
    };
    for (const char* word : textFocusOrder)
        chain(word, true);
    for (const char* word : backgroundFocusOrder)
        chain(word, false);
}

// Returns plain pointers; the window is the parent of the controls and deletes them.
ColoursWindow::Manual ColoursWindow::buildManual(bool text)
{
    const ManualDesign& d = text ? manualTextDesign : manualBackgroundDesign;
    const QString what = QString::fromLatin1(d.what);
    Manual m;
    m.tick = makeTickBox(this, QStringLiteral("MANUAL_%1_COLOR_TICKBOX").arg(what),
                         QStringLiteral("Manual %1 Color").arg(what), {d.left, 4080, d.tickWidth, 375});
    m.entry = makeTextBox(this, QStringLiteral("ENTER_%1_COLOR_TEXTBOX").arg(what), colourText(d.entryColour),
                          {d.entryLeft, 4080, 1455, 375});
    setBackgroundColour(m.entry, white);
    // Matches the unticked box: toggled() is emitted only on a change, so it would not set this
    // first state.
    m.entry->setEnabled(false);
    m.entry->setReadOnly(true);
    m.preview = makeTextBox(this, QStringLiteral("SHOW_%1_COLOR_TEXTBOX").arg(what), QString(),
                            {d.left, 4560, 4095, 495});
    setBackgroundColour(m.preview, green);
    m.preview->setEnabled(false);
    m.preview->setReadOnly(true);
    // A child hidden explicitly stays hidden when its window is shown. The controls still work: a
    // stored tick is loaded and takes effect at OK.
    for (QWidget* control :
         {static_cast<QWidget*>(m.tick), static_cast<QWidget*>(m.entry), static_cast<QWidget*>(m.preview)})
        control->hide();

    // The handlers outlive this function's local, so they capture a copy of its pointers.
    const Manual copy = m;
    connect(m.tick, &QCheckBox::toggled, this, [copy](bool ticked) { setTextBoxUsable(copy.entry, ticked); });
    connect(m.entry, &QLineEdit::textChanged, this, [copy] {
        if (const std::optional<ColourValue> colour = entryColour(copy.entry, "the preview keeps its colour"))
            setBackgroundColour(copy.preview, *colour);
    });
    return m;
}

void ColoursWindow::load()
{
    restorePlacement(this, placements::coloursWindow(), services_.store, services_.windows);
    manualText_.tick->setChecked(readCheck(services_.store, keys::manualTextColour()));
    manualBackground_.tick->setChecked(readCheck(services_.store, keys::manualBackgroundColour()));
    // Setting a different text emits textChanged, which paints the preview; a stored text that is
    // no colour is reported here and leaves the preview as it was.
    manualText_.entry->setText(readText(services_.store, keys::enterTextColour()));
    manualBackground_.entry->setText(readText(services_.store, keys::enterBackgroundColour()));
    // Needed although the ticks were set above: a stored value equal to the box's current state
    // emits no toggled().
    for (const Manual& m : {manualText_, manualBackground_})
        setTextBoxUsable(m.entry, m.tick->isChecked());
}

// An unticked box or an unreadable entry leaves the clock's colour alone, so a preset chosen
// earlier stands.
void ColoursWindow::applyManual(const Manual& manual, bool text)
{
    if (!manual.tick->isChecked())
        return;
    const std::optional<ColourValue> colour = entryColour(
        manual.entry, text ? "the clock keeps its text colour" : "the clock keeps its background colour");
    if (colour)
        text ? clock_.setTextColour(*colour) : clock_.setBackgroundColour(*colour);
}

void ColoursWindow::onOk()
{
    // Must precede the writes below, which read the clock. With the RED text preset clicked and a
    // valid manual text colour ticked, the manual colour is the one stored.
    applyManual(manualText_, true);
    applyManual(manualBackground_, false);
    savePosition(this, placements::coloursWindow(), services_.store);
    writeColour(services_.store, keys::clockForeColour(), clock_.textColour());
    writeColour(services_.store, keys::clockBackColour(), clock_.backgroundColour());
    writeCheck(services_.store, keys::manualTextColour(), manualText_.tick->isChecked());
    writeCheck(services_.store, keys::manualBackgroundColour(), manualBackground_.tick->isChecked());
    // Stored as typed, even when it is no colour, so the next load() reports it again.
    writeText(services_.store, keys::enterTextColour(), manualText_.entry->text());
    writeText(services_.store, keys::enterBackgroundColour(), manualBackground_.entry->text());
    accept();
}

// Both accept() and reject() end here, so one override covers them. The position is taken first
// because QDialog::done() hides the window.
void ColoursWindow::done(int result)
{
    saveAsOnClose();
    QDialog::done(result);
}

// Writes no colours: a preset clicked before closing without OK stays on the clock but is not
// stored by this window.
void ColoursWindow::saveAsOnClose()
{
    savePosition(this, placements::coloursWindow(), services_.store);
}

ColoursWindow* openColoursWindow(const Services& services, ClockWindow& clock, QWidget* owner)
{
    auto* window = new ColoursWindow(services, clock, owner);
    showModal(window, services.windows);
    return window;
}

} // namespace qmbbd
