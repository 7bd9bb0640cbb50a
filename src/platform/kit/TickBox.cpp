#include "platform/kit/TickBox.h"

#include "platform/kit/FontFit.h"

#include <QFontMetricsF>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace qmbbd {

QRect TickBox::captionRect() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    return style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
}

void TickBox::paintEvent(QPaintEvent* event)
{
    const QRect caption = captionRect();
    if (textWidth(QFontMetricsF(font()), text()) <= caption.width()) {
        QCheckBox::paintEvent(event);
        return;
    }
    // The indicator (and focus frame) as usual, then the caption wrapped into the space beside it.
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    QStylePainter painter(this);
    painter.drawControl(QStyle::CE_CheckBox, option);
    painter.drawItemText(caption, wrapFlags, palette(), isEnabled(), text(), QPalette::WindowText);
}

} // namespace qmbbd
