#include "clock/BrandLogo.h"

#include "platform/kit/Colour.h"
#include "platform/kit/Controls.h"

#include <QFontMetrics>
#include <QIconEngine>
#include <QLibraryInfo>
#include <QPainter>
#include <QPixmap>
#include <QVersionNumber>
#include <algorithm>

namespace qmbbd {

namespace {

// The logo filling `pixels` device pixels.
QPixmap drawLogo(const QSize& pixels)
{
    QPixmap logo(pixels);
    logo.fill(Qt::black);
    const QString first = QStringLiteral("QUILLOW");
    const QString second = QStringLiteral("MARSHEN");
    QFont font = designFont(QStringLiteral("Arial"), 8, true);
    for (int size = pixels.height() / 2; size > 4; --size) {
        font.setPixelSize(size);
        const QFontMetrics metrics(font);
        if (std::max(metrics.horizontalAdvance(first), metrics.horizontalAdvance(second)) <= pixels.width() &&
            2 * metrics.height() <= pixels.height())
            break;
    }
    QPainter painter(&logo);
    painter.setFont(font);
    painter.setPen(toQColor(green));
    const QRect top(0, 0, pixels.width(), pixels.height() / 2);
    painter.drawText(top, Qt::AlignHCenter | Qt::AlignBottom, first);
    painter.drawText(top.translated(0, top.height()), Qt::AlignHCenter | Qt::AlignTop, second);
    return logo;
}

class LogoEngine final : public QIconEngine
{
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap logo = drawLogo(rect.size() * ratio);
        logo.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, logo);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override { return drawLogo(size); }

    // QIcon sets the ratio on what it gets. Before Qt 6.8 it asks for the size in device pixels, since then
    // in logical ones; asked at run time, as a program built on one Qt may run on another.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode, QIcon::State, qreal scale) override
    {
        static const bool logicalSize = QLibraryInfo::version() >= QVersionNumber(6, 8);
        return drawLogo(logicalSize ? (QSizeF(size) * scale).toSize() : size);
    }

    QIconEngine* clone() const override { return new LogoEngine; }
};

} // namespace

QIcon brandLogo()
{
    return QIcon(new LogoEngine);
}

} // namespace qmbbd
