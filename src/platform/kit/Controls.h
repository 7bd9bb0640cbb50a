#pragma once

#include "platform/kit/Colour.h"

#include <QFont>
#include <QString>
#include <initializer_list>

class QLabel;
class QLineEdit;
class QCheckBox;
class QPushButton;
class QWidget;

namespace qmbbd {

// Builders for the design's controls: each gets its objectName, its place in twips and its text.
struct TwipsRect
{
    int left, top, width, height;
};

void placeTwips(QWidget* control, const TwipsRect& r);
QFont designFont(const QString& family, double points, bool bold);

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, const TwipsRect& r);
// Black background, green text, single border, centred, "MS Sans Serif" 9.75 pt bold.
QLabel* makeTitleLabel(QWidget* parent, const QString& name, const QString& text, const TwipsRect& r);

// One title label of a window's design table.
struct TitleLabelDesign
{
    const char* name;
    const char* text;
    TwipsRect place;
};
void makeTitleLabels(QWidget* parent, std::initializer_list<TitleLabelDesign> labels);
QLineEdit* makeTextBox(QWidget* parent, const QString& name, const QString& text, const TwipsRect& r);
QCheckBox* makeTickBox(QWidget* parent, const QString& name, const QString& text, const TwipsRect& r);
QPushButton* makeButton(QWidget* parent, const QString& name, const QString& text, const TwipsRect& r);

// Sets a text box's text whole: a text longer than the box's limit raises the limit rather than being cut.
void setWholeText(QLineEdit* box, const QString& text);

// A text box that is greyed (disabled, locked, light grey) or usable (enabled, unlocked, window colour).
void setTextBoxUsable(QLineEdit* box, bool usable);

// The font the design leaves to the system: the design desktop's small dialog font.
QFont systemDefaultFont();

// Makes the design's fonts available: "Arial", "Arial Black" and "MS Sans Serif" resolve to a
// metric-compatible font where they are missing, Tahoma is loaded from Wine's fonts if the system does
// not list it; systemDefaultFont() becomes every control's font unless the design gives it another.
void installDesignFonts();

} // namespace qmbbd
