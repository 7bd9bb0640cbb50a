#pragma once

#include <QCheckBox>

namespace qmbbd {

// A tick box whose caption wraps at word ends when it is wider than the box but the box is tall enough,
// as tick boxes do on the design's desktop.
class TickBox final : public QCheckBox
{
    Q_OBJECT
  public:
    using QCheckBox::QCheckBox;

    // How a caption too wide for one line is laid out: painted and measured alike.
    static constexpr int wrapFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;

    // Where the caption goes: the box beside the indicator.
    QRect captionRect() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace qmbbd
