#include "platform/kit/CaptionFit.h"

#include "platform/kit/FontFit.h"
#include "platform/kit/TickBox.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>
#include <QStyleOptionButton>

namespace qmbbd {

namespace {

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

bool captionFits(const QWidget* control, const QFontMetricsF& metrics)
{
    const auto* button = qobject_cast<const QAbstractButton*>(control);
    const auto* label = qobject_cast<const QLabel*>(control);
    if ((button && button->text().isEmpty()) || (label && (label->text().isEmpty() || label->wordWrap())))
        return true;
    if (const auto* tick = qobject_cast<const TickBox*>(control)) {
        const QRect space = tick->captionRect();
        const QRectF wrapped = metrics.boundingRect(QRectF(space), TickBox::wrapFlags, tick->text());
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
