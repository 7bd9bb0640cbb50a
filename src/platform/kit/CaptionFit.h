#pragma once

class QFontMetricsF;
class QLineEdit;
class QWidget;

namespace qmbbd {

// Whether a control's caption shows in full in the given metrics: on one line, or for a tick box on
// as many lines as its height holds. Controls without a caption fit.
bool captionFits(const QWidget* control, const QFontMetricsF& metrics);

// Every captioned control of the window (tick boxes, buttons, labels) whose caption does not show in
// full in its font gets the largest smaller size of that font in which it does.
void fitCaptions(QWidget* window);

// A text box whose text does not show in full on its one line gets the largest smaller size of its font
// in which it does.
void fitBoxText(QLineEdit* box);

} // namespace qmbbd
