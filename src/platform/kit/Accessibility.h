#pragma once

#include <QAccessible>
#include <QString>

class QLabel;
class QWidget;

namespace qmbbd {

// What a screen reader is told about the program's windows and controls. A name comes from what a sighted
// user reads beside the control; a hint is what its tooltip says.

// The role a screen reader announces for `widget` (a window, an alert, a group of controls), given before
// the widget is first shown. Such a widget's children that the design hides are left out of the tree the
// screen reader reads.
void setAccessibleRole(QWidget* widget, QAccessible::Role role);

// A named group: the controls inside it are told apart by the group's name ("Alarm 3").
void makeAccessibleGroup(QWidget* group, const QString& name);

// A label that shows a value, such as the time: a stop of the Tab key where the screen reader says `name`
// and reads the text, read-only, as the focus comes to it and whenever asked (where am I, a review of the
// window); it is not told each time the text changes.
void makeAccessibleValue(QLabel* label, const QString& name);

// A label that only decorates (a brand, a title): read in a review of the window, but left out of the texts
// a screen reader says when the window opens, so that what matters comes first.
void makeDecorative(QLabel* label);

// The tooltip, also read out as the control's description; kept equal whenever it changes.
void setHint(QWidget* control, const QString& hint);

// Escape closes `window` as its close box does.
void closeOnEscape(QWidget* window);

} // namespace qmbbd
