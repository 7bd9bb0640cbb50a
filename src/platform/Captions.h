#pragma once

#include <QCheckBox>

class QFontMetricsF;

namespace qmbbd {

// A tick box whose caption wraps at word ends when it is wider than the box but the box is tall enough,
// as tick boxes do on the design's desktop.
class TickBox final : public QCheckBox
{
    Q_OBJECT
  public:
    using QCheckBox::QCheckBox;

    // Where the caption goes: the box beside the indicator.
    QRect captionRect() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// Whether a control's caption shows in full in the given metrics: on one line, or for a tick box on
// as many lines as its height holds. Controls without a caption fit.
bool captionFits(const QWidget* control, const QFontMetricsF& metrics);

// Every captioned control of the window (tick boxes, buttons, labels) whose caption does not show in
// full in its font gets the largest smaller size of that font in which it does.
void fitCaptions(QWidget* window);

} // namespace qmbbd
