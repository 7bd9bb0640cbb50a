/*
 * Builds a separator from a plain QFrame, owned by its Qt parent, whose shape and shadow draw the
 * line inside a rectangle given in twips.
 */
#include "platform/kit/Line.h"

#include "platform/kit/Accessibility.h"

namespace qmbbd {

QFrame* makeLine(QWidget* parent, const QString& name, QFrame::Shape shape, QFrame::Shadow shadow,
                 const TwipsRect& r)
{
    auto* line = new QFrame(parent);
    line->setObjectName(name);
    line->setFrameShape(shape);
    line->setFrameShadow(shadow);
    placeTwips(line, r);
    setAccessibleRole(line, QAccessible::Separator);
    return line;
}

} // namespace qmbbd
