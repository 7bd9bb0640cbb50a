#include "platform/DirectPut.h"

#include <QGuiApplication>
#include <QSysInfo>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace qmbbd {

namespace {

// One PutImage request on Qt's own connection. Qt's flush sends the same pixels through a pixmap of its
// own (a put, a clip and a copy), which costs several times as much for the few columns of a new second.
class X11DirectPut final : public DirectPut
{
  public:
    explicit X11DirectPut(xcb_connection_t* connection) : m_connection(connection) {}

    ~X11DirectPut() override
    {
        if (m_gc)
            xcb_free_gc(m_connection, m_gc);
    }

    bool put(QWindow* window, const QImage& buffer, const QRect& rect, const QPoint& to) override
    {
        const QRect part = rect & buffer.rect();
        const auto id = xcb_window_t(window->winId());
        // A depth-24 window takes the low three bytes of each 32-bit pixel, as Qt's own put sends them.
        const QImage::Format format = buffer.format();
        if (part.isEmpty() ||
            (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied) ||
            !plainWindow(id))
            return false;
        const size_t rowBytes = size_t(part.width()) * 4;
        const size_t bytes = rowBytes * size_t(part.height());
        if (bytes + 64 > size_t(xcb_get_maximum_request_length(m_connection)) * 4)
            return false;
        // Grown without being cleared: every byte sent is copied first.
        if (bytes > m_capacity) {
            m_rows.reset(new uchar[bytes]);
            m_capacity = bytes;
        }
        const qsizetype line = buffer.bytesPerLine();
        const uchar* from = buffer.constBits() + part.top() * line + qsizetype(part.left()) * 4;
        for (int y = 0; y < part.height(); ++y, from += line)
            std::memcpy(m_rows.get() + size_t(y) * rowBytes, from, rowBytes);
        xcb_put_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, id, m_gc, uint16_t(part.width()),
                      uint16_t(part.height()), int16_t(to.x() + part.x() - rect.x()),
                      int16_t(to.y() + part.y() - rect.y()), 0, 24, uint32_t(bytes), m_rows.get());
        xcb_flush(m_connection);
        return true;
    }

  private:
    // A depth-24 window with the usual masks, on a server that takes 32-bit pixels in this host's byte
    // order: then the server reads Qt's buffer as it is. Asked once per window.
    bool plainWindow(xcb_window_t id)
    {
        if (id == m_window)
            return m_plain;
        m_window = id;
        m_plain = false;
        if (m_gc)
            xcb_free_gc(m_connection, m_gc);
        m_gc = 0;
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, id), nullptr);
        if (!attributes)
            return false;
        const xcb_visualid_t visual = attributes->visual;
        std::free(attributes);
        const xcb_setup_t* setup = xcb_get_setup(m_connection);
        const bool littleEndian = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
        if ((setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) != littleEndian)
            return false;
        bool pixels32 = false;
        for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
            pixels32 = pixels32 || (f.data->depth == 24 && f.data->bits_per_pixel == 32);
        bool masks = false;
        for (auto s = xcb_setup_roots_iterator(setup); s.rem; xcb_screen_next(&s)) {
            for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d)) {
                for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
                    if (v.data->visual_id == visual)
                        masks = d.data->depth == 24 && v.data->red_mask == 0xff0000 &&
                                v.data->green_mask == 0xff00 && v.data->blue_mask == 0xff;
                }
            }
        }
        if (!pixels32 || !masks)
            return false;
        m_gc = xcb_generate_id(m_connection);
        xcb_create_gc(m_connection, m_gc, id, 0, nullptr);
        m_plain = true;
        return true;
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_window = 0;
    xcb_gcontext_t m_gc = 0;
    bool m_plain = false;
    std::unique_ptr<uchar[]> m_rows;
    size_t m_capacity = 0;
};

} // namespace

std::unique_ptr<DirectPut> makeDirectPut()
{
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !x11 || !x11->connection())
        return nullptr;
    return std::make_unique<X11DirectPut>(x11->connection());
}

} // namespace qmbbd
