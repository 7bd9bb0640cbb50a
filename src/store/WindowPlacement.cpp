#include "store/WindowPlacement.h"

#include "platform/Twips.h"
#include "platform/WindowManager.h"
#include "store/TypedSettings.h"

#include <QVariant>
#include <QWidget>

namespace qmbbd {

namespace {
// Kept on the window so that an unmoved window saves back the exact twips it was placed at.
constexpr const char* placedTwips = "qmbbdPlacedTwips";
constexpr const char* placedPixels = "qmbbdPlacedPixels";
} // namespace

WindowPlacement restorePlacement(QWidget* window, const PlacementKeys& keys, SettingsStore& store,
                                 WindowManager& windows)
{
    WindowPlacement p;
    p.left = readPlacement(store, keys.left());
    p.top = readPlacement(store, keys.top());
    p.width = readPlacement(store, keys.width());
    p.height = readPlacement(store, keys.height());

    const QRect outer(twipsToPixels(p.left), twipsToPixels(p.top), std::max(1, twipsToPixels(p.width)),
                      std::max(1, twipsToPixels(p.height)));
    window->winId();
    const QMargins frame = windows.frameExtents(window);
    window->setFixedSize(std::max(1, outer.width() - frame.left() - frame.right()),
                         std::max(1, outer.height() - frame.top() - frame.bottom()));
    window->move(outer.topLeft());
    window->setProperty(placedTwips, QPointF(p.left, p.top));
    window->setProperty(placedPixels, outer.topLeft());
    return p;
}

WindowPlacement currentPlacement(const QWidget* window)
{
    const QRect frame = window->frameGeometry();
    WindowPlacement p{float(pixelsToTwips(frame.x())), float(pixelsToTwips(frame.y())),
                      float(pixelsToTwips(frame.width())), float(pixelsToTwips(frame.height()))};
    const QVariant twips = window->property(placedTwips);
    if (twips.isValid() && window->property(placedPixels).toPoint() == frame.topLeft()) {
        p.left = float(twips.toPointF().x());
        p.top = float(twips.toPointF().y());
    }
    return p;
}

void savePosition(const QWidget* window, const PlacementKeys& keys, SettingsStore& store)
{
    const WindowPlacement p = currentPlacement(window);
    writePlacement(store, keys.left(), p.left);
    writePlacement(store, keys.top(), p.top);
}

} // namespace qmbbd
