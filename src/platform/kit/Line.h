#pragma once

#include "platform/kit/Controls.h"

#include <QFrame>

namespace qmbbd {

// A separator line of a window's design, named `name`, at `r`; a screen reader hears it as a separator.
QFrame* makeLine(QWidget* parent, const QString& name, QFrame::Shape shape, QFrame::Shadow shadow,
                 const TwipsRect& r);

} // namespace qmbbd
