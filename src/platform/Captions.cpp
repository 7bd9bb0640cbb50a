#include "platform/Captions.h"

#include "platform/FontFit.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace qmbbd {

namespace {

constexpr int wrapFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;

QRect pushButtonCaptionRect(const QPushButton* button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    if (button->autoDefault())
        option.features |= QStyleOptionButton::AutoDefaultButton;
    return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
}

QRect labelCaptionRect(const QLabel* label)
{
    const int margin = label->margin();
    return label->contentsRect().adjusted(margin, margin, -margin, -margin);
}

bool fitsOneLine(const QString& text, const QFontMetricsF& metrics, const QRect& space)
{
    return textWidth(metrics, text) <= space.width() && metrics.height() <= space.height() + 1;
}

} // namespace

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

bool captionFits(const QWidget* control, const QFontMetricsF& metrics)
{
    const auto* button = qobject_cast<const QAbstractButton*>(control);
    const auto* label = qobject_cast<const QLabel*>(control);
    if ((button && button->text().isEmpty()) || (label && (label->text().isEmpty() || label->wordWrap())))
        return true;
    if (const auto* tick = qobject_cast<const TickBox*>(control)) {
        const QRect space = tick->captionRect();
        const QRectF wrapped = metrics.boundingRect(QRectF(space), wrapFlags, tick->text());
        return wrapped.width() <= space.width() && wrapped.height() <= space.height() + 1;
    }
    if (const auto* push = qobject_cast<const QPushButton*>(control))
        return fitsOneLine(push->text(), metrics, pushButtonCaptionRect(push));
    if (label)
        return fitsOneLine(label->text(), metrics, labelCaptionRect(label));
    return true;
}

void fitCaptions(QWidget* window)
{
    for (QWidget* control : window->findChildren<QWidget*>()) {
        const QFont font = control->font();
        if (captionFits(control, QFontMetricsF(font)))
            continue;
        control->setFont(largestFittingFont(
            font, [control](const QFontMetricsF& metrics) { return captionFits(control, metrics); }));
    }
}

} // namespace qmbbd
