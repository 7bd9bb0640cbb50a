#include "alarms/SlotGroup.h"

#include "platform/TimeSource.h"
#include "platform/kit/Accessibility.h"
#include "platform/kit/Colour.h"
#include "platform/kit/Controls.h"
#include "platform/kit/FontFit.h"
#include "platform/time/TimeText.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <algorithm>
#include <initializer_list>

namespace qmbbd {

namespace {

// The group's place in the window (left column 1-5, right 6-10), and the offsets of its controls from its
// origin, twips.
constexpr TwipsRect groupSize{0, 0, 6495, 1125};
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
constexpr TwipsRect soundAt{3600, 600, 1095, 255};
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

// Where a caption stands beside a control, the caption names it; the name said is still the slot's own.
void nameControl(QWidget* control, QLabel* caption, const QString& name)
{
    if (caption)
        caption->setBuddy(control);
    control->setAccessibleName(name);
}

void chainFocus(std::initializer_list<QWidget*> order)
{
    for (auto it = order.begin(); it + 1 != order.end(); ++it)
        QWidget::setTabOrder(*it, *(it + 1));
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

// The slot's controls sit in a group of their own, which tells a screen reader which slot they edit.
QWidget* makeGroup(QWidget* window, int n)
{
    auto* group = new QWidget(window);
    group->setObjectName(name("ALARM_%1_GROUP", n));
    placeTwips(group, at(n, groupSize));
    makeAccessibleGroup(group, name("Alarm %1", n));
    return group;
}

// The captions over the first row that name the controls under them.
struct SlotCaptions
{
    QLabel* enable = nullptr;
    QLabel* name = nullptr;
    QLabel* time = nullptr;
};

SlotCaptions makeCaptions(QWidget* group, int n)
{
    return {makeLabel(group, name("ALARM_%1_ENABLE_LABEL", n), QStringLiteral("Enable"), enableLabelAt),
            makeLabel(group, name("ALARM_%1_NAME_LABEL", n), QStringLiteral("Name"), nameLabelAt),
            makeLabel(group, name("ALARM_%1_TIME_LABEL", n), QStringLiteral("Time"), timeLabelAt)};
}

// The first row: the slot tick, name, time, and the message with its two ticks.
void makeAlarmRow(SlotGroup& g, QWidget* group)
{
    const int n = g.number;
    g.display = greyedTickBox(group, name("ALARM_%1_DISPLAY_MESSAGE_TICKBOX", n),
                              QStringLiteral("Display Message"), displayAt);
    g.autoClose = greyedTickBox(group, name("ALARM_%1_MESSAGE_AUTO_CLOSE_TICKBOX", n),
                                QStringLiteral("Auto Close"), autoCloseAt);
    g.tick = greyedTickBox(group, name("ALARM_%1_TICKBOX", n), QString(), tickAt);
    g.name = greyedTextBox(group, name("ALARM_%1_NAME_TEXTBOX", n), QStringLiteral("Alarm Name"), nameAt);
    g.time = greyedTextBox(group, name("ALARM_%1_TIME_TEXTBOX", n), QStringLiteral("00:00:00"), timeAt);
    g.time->setAlignment(Qt::AlignCenter);
    fitTimeBox(g.time, QLocale());
    g.message = greyedTextBox(group, name("ALARM_%1_MESSAGE_TEXTBOX", n), QStringLiteral("Display Message"),
                              messageAt);
}

// Decoration only: it takes typing, but nothing reads or writes it.
void makeBadge(SlotGroup& g, QWidget* group)
{
    const int n = g.number;
    g.badge = makeTextBox(group, name("ALARM_NUMBER_%1_TEXTBOX", n), QString::number(n), badgeAt);
    g.badge->setAlignment(Qt::AlignCenter);
    g.badge->setFont(designFont(QStringLiteral("Arial Black"), 14.25, true));
    setColours(g.badge, yellow, black);
}

void makeCommandRow(SlotGroup& g, QWidget* group)
{
    const int n = g.number;
    g.run =
        greyedTickBox(group, name("ALARM_%1_RUN_COMMAND_TICKBOX", n), QStringLiteral("Run Command"), runAt);
    g.runHidden =
        greyedTickBox(group, name("RUN_HIDDEN_%1_TICKBOX", n), QStringLiteral("Run Hidden"), runHiddenAt);
    g.sound = greyedTickBox(group, name("ALARM_%1_SOUND_TICKBOX", n), QStringLiteral("Sound"), soundAt);
    g.command = greyedTextBox(group, name("ALARM_%1_RUN_COMMAND_TEXTBOX", n), QStringLiteral("Run Command"),
                              commandAt);
}

void nameControls(const SlotGroup& g, const SlotCaptions& captions)
{
    const int n = g.number;
    nameControl(g.tick, captions.enable, name("Enable alarm %1", n));
    nameControl(g.name, captions.name, name("Alarm %1 name", n));
    nameControl(g.time, captions.time, name("Alarm %1 time", n));
    nameControl(g.message, nullptr, name("Alarm %1 message", n));
    nameControl(g.badge, nullptr, name("Alarm %1 number", n));
    nameControl(g.command, nullptr, name("Alarm %1 command", n));
}

} // namespace

SlotGroup createSlotGroup(QWidget* window, int n)
{
    SlotGroup g;
    g.number = n;
    // Made in the design's order, which is also their stacking order.
    QWidget* group = makeGroup(window, n);
    const SlotCaptions captions = makeCaptions(group, n);
    makeAlarmRow(g, group);
    makeBadge(g, group);
    makeCommandRow(g, group);

    nameControls(g, captions);
    // The slot tick first, as it unlocks the rest; then row by row.
    chainFocus(
        {g.tick, g.name, g.time, g.display, g.message, g.autoClose, g.badge, g.run, g.runHidden, g.sound,
         g.command});
    return g;
}

} // namespace qmbbd
