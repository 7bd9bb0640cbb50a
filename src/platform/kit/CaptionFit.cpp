/*
 * Measures a control's text against the room its style and margins leave, and shrinks the font
 * where the text would be cut. captionFits picks that room by the kind of control, and each
 * fitting function hands its test to largestFittingFont, which tries ever smaller sizes until one
 * passes. Geometry and text are read as they stand at the call, so both must be set first.
 */
#include "platform/kit/CaptionFit.h"

#include "platform/kit/FontFit.h"
#include "platform/kit/TickBox.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>

namespace qmbbd {

namespace {

QRect pushButtonCaptionRect(const QPushButton* button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    // A style may keep room around an auto-default button for its default mark, which leaves less
    // for the caption.
    if (button->autoDefault())
        option.features |= QStyleOptionButton::AutoDefaultButton;
    return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
}

QRect labelCaptionRect(const QLabel* label)
{
    const int margin = label->margin();
    return label->contentsRect().adjusted(margin, margin, -margin, -margin);
}

QRect boxTextRect(const QLineEdit* box)
{
    QStyleOptionFrame option;
    option.initFrom(box);
    option.lineWidth =
        box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
    // The box keeps a margin of 2 pixels on either side of its text.
    constexpr int boxMargin = 2;
    const QMargins margins = box->textMargins();
    return box->style()
        ->subElementRect(QStyle::SE_LineEditContents, &option, box)
        .marginsRemoved(margins)
        .adjusted(boxMargin, 0, -boxMargin, 0);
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
        // The measured rectangle can come out larger than the one given, so both its sides are
        // compared.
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
        // Where no size passes, the smallest one, 4 pt, is set and the caption can still be cut.
        control->setFont(largestFittingFont(
            font, [control](const QFontMetricsF& metrics) { return captionFits(control, metrics); }));
    }
}

void fitBoxText(QLineEdit* box)
{
    const QRect space = boxTextRect(box);
    // Height plays no part here, unlike for captions.
    const auto fits = [box, space](const QFontMetricsF& metrics) {
        return textWidth(metrics, box->text()) <= space.width();
    };
    if (!fits(QFontMetricsF(box->font())))
        box->setFont(largestFittingFont(box->font(), fits));
}

} // namespace qmbbd
