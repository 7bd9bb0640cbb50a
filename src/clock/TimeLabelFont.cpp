#include "clock/TimeLabelFont.h"

#include "platform/kit/Controls.h"
#include "platform/kit/FontFit.h"

#include <QLabel>

namespace qmbbd {

namespace {

// Clear of the border on both sides, so no glyph touches it.
constexpr int sideMargin = 2;

} // namespace

QFont designTimeFont()
{
    // Unkerned, as the label draws it: a digit's value then never moves the text.
    QFont font = designFont(QStringLiteral("Arial"), 26.25, true);
    font.setKerning(false);
    return font;
}

QFont timeLabelFont(const QLabel* label, const QLocale& locale)
{
    const int width = label->contentsRect().width() - 2 * sideMargin;
    return fontForTimesOfDay(designTimeFont(), locale, width);
}

void fitTimeLabelFont(QLabel* label, const QLocale& locale)
{
    label->setFont(timeLabelFont(label, locale));
}

} // namespace qmbbd
