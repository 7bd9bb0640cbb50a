#include "alarms/SlotGroup.h"

#include "platform/Colour.h"
#include "platform/Controls.h"
#include "platform/FontFit.h"
#include "platform/TimeSource.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QStyle>
#include <algorithm>

namespace qmbbd {

namespace {

// Offsets from the group's origin, twips.
constexpr TwipsRect enableLabelAt{0, 0, 495, 255};
constexpr TwipsRect nameLabelAt{600, 0, 855, 255};
constexpr TwipsRect timeLabelAt{2280, 0, 495, 255};
constexpr TwipsRect displayAt{3360, 0, 1575, 255};
constexpr TwipsRect autoCloseAt{5400, 0, 1095, 255};
constexpr TwipsRect tickAt{120, 240, 255, 375};
constexpr TwipsRect nameAt{600, 240, 1575, 285};
constexpr TwipsRect timeAt{2280, 240, 975, 285};
constexpr TwipsRect messageAt{3360, 240, 3135, 285};
constexpr TwipsRect badgeAt{0, 600, 495, 495};
constexpr TwipsRect runAt{600, 600, 1575, 255};
constexpr TwipsRect runHiddenAt{2280, 600, 1215, 255};
constexpr TwipsRect commandAt{600, 840, 5895, 285};

constexpr int slotsPerColumn = 5;
constexpr int designTimeLength = 8;
// A text box's inner margin on each side, and the cursor.
constexpr int textMargin = 2;
constexpr int cursorWidth = 1;

TwipsRect at(int n, const TwipsRect& offset)
{
    const int column = n <= slotsPerColumn ? 0 : 1;
    const int row = (n - 1) % slotsPerColumn;
    return {120 + 6840 * column + offset.left, 600 + 1320 * row + offset.top, offset.width, offset.height};
}

QString name(const char* pattern, int n)
{
    return QString::fromLatin1(pattern).arg(n);
}

QCheckBox* greyedTickBox(QWidget* window, const QString& objectName, const QString& text, const TwipsRect& r)
{
    QCheckBox* box = makeTickBox(window, objectName, text, r);
    box->setEnabled(false);
    return box;
}

QLineEdit* greyedTextBox(QWidget* window, const QString& objectName, const QString& text, const TwipsRect& r)
{
    QLineEdit* box = makeTextBox(window, objectName, text, r);
    box->setFont(designFont(QStringLiteral("MS Sans Serif"), 8.25, true));
    setTextBoxUsable(box, false);
    return box;
}

// The time box takes every text the clock can show in this region, and shows it whole.
void fitTimeBox(QLineEdit* box, const QLocale& locale)
{
    box->setMaxLength(std::max(designTimeLength, longestTimeText(locale)));
    const int frame = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box);
    const int width = box->contentsRect().width() - 2 * (frame + textMargin) - cursorWidth;
    box->setFont(fontForTimesOfDay(box->font(), locale, width));
}

} // namespace

SlotGroup createSlotGroup(QWidget* window, int n)
{
    SlotGroup g;
    g.number = n;
    makeLabel(window, name("ALARM_%1_ENABLE_LABEL", n), QStringLiteral("Enable"), at(n, enableLabelAt));
    makeLabel(window, name("ALARM_%1_NAME_LABEL", n), QStringLiteral("Name"), at(n, nameLabelAt));
    makeLabel(window, name("ALARM_%1_TIME_LABEL", n), QStringLiteral("Time"), at(n, timeLabelAt));
    g.display = greyedTickBox(window, name("ALARM_%1_DISPLAY_MESSAGE_TICKBOX", n), QStringLiteral("Display Message"),
                              at(n, displayAt));
    g.autoClose = greyedTickBox(window, name("ALARM_%1_MESSAGE_AUTO_CLOSE_TICKBOX", n), QStringLiteral("Auto Close"),
                                at(n, autoCloseAt));
    g.tick = greyedTickBox(window, name("ALARM_%1_TICKBOX", n), QString(), at(n, tickAt));
    g.name = greyedTextBox(window, name("ALARM_%1_NAME_TEXTBOX", n), QStringLiteral("Alarm Name"), at(n, nameAt));
    g.time = greyedTextBox(window, name("ALARM_%1_TIME_TEXTBOX", n), QStringLiteral("00:00:00"), at(n, timeAt));
    g.time->setAlignment(Qt::AlignCenter);
    fitTimeBox(g.time, QLocale());
    g.message = greyedTextBox(window, name("ALARM_%1_MESSAGE_TEXTBOX", n), QStringLiteral("Display Message"),
                              at(n, messageAt));

    // Decoration only: it takes typing, but nothing reads or writes it.
    g.badge = makeTextBox(window, name("ALARM_NUMBER_%1_TEXTBOX", n), QString::number(n), at(n, badgeAt));
    g.badge->setAlignment(Qt::AlignCenter);
    g.badge->setFont(designFont(QStringLiteral("Arial Black"), 14.25, true));
    setColours(g.badge, yellow, black);

    g.run = greyedTickBox(window, name("ALARM_%1_RUN_COMMAND_TICKBOX", n), QStringLiteral("Run Command"), at(n, runAt));
    g.runHidden = greyedTickBox(window, name("RUN_HIDDEN_%1_TICKBOX", n), QStringLiteral("Run Hidden"),
                                at(n, runHiddenAt));
    g.command = greyedTextBox(window, name("ALARM_%1_RUN_COMMAND_TEXTBOX", n), QStringLiteral("Run Command"),
                              at(n, commandAt));
    return g;
}

} // namespace qmbbd
