#pragma once

#include <QIcon>

namespace qmbbd {

// The brand logo on the clock's button: the two words in green capitals on black, one per line, as
// large as they fit. Drawn anew at each size and device pixel ratio it is asked for, so that it is
// crisp on every screen scale rather than a small picture scaled up.
QIcon brandLogo();

} // namespace qmbbd
