#include "desktop/FirstFrame.h"
#include "platform/Memory.h"

#include "platform/Resources.h"

#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

namespace platform {

namespace {

xcb_connection_t* X11Connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Whether the server keeps 24-bit pixels as the frame's are: 32 bits each, low byte first.
bool TakesFramePixels(xcb_connection_t* c)
{
    const xcb_setup_t* setup = xcb_get_setup(c);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return false;
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem;
         xcb_format_next(&formats)) {
        if (formats.data->depth == 24)
            return formats.data->bits_per_pixel == 32;
    }
    return false;
}

// A pixmap of the frame on the server; none unless the window is of the depth of the frame.
xcb_pixmap_t UploadFrame(xcb_connection_t* c, xcb_window_t window, const QImage& frame)
{
    if (!TakesFramePixels(c))
        return XCB_NONE;
    xcb_get_geometry_reply_t* geometry
        = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    const bool fits = geometry && geometry->depth == 24 && geometry->width == frame.width()
        && geometry->height == frame.height();
    std::free(geometry);
    if (!fits)
        return XCB_NONE;
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, 24, pixmap, window, frame.width(), frame.height());
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, pixmap, 0, nullptr);
    // In bands that each fit one request.
    const std::uint32_t maxBytes = xcb_get_maximum_request_length(c) * 4 - 64;
    const int rowBytes = int(frame.bytesPerLine());
    const int band = std::max(1, int(maxBytes / std::uint32_t(rowBytes)));
    for (int y = 0; y < frame.height(); y += band) {
        const int rows = std::min(band, frame.height() - y);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, frame.width(), rows, 0, y, 0, 24,
            std::uint32_t(rows * rowBytes), frame.constScanLine(y));
    }
    xcb_free_gc(c, gc);
    return pixmap;
}

void SetBackground(xcb_connection_t* c, xcb_window_t window, xcb_pixmap_t pixmap)
{
    xcb_change_window_attributes(c, window, XCB_CW_BACK_PIXMAP, &pixmap);
}

// Takes the background away once the window's own paint has been put on the screen: a later
// exposure must not show the first page again behind another.
class BackgroundRemover : public QObject {
public:
    BackgroundRemover(QWidget& window, xcb_connection_t* c)
        : QObject(&window)
        , m_c(c)
        , m_window(xcb_window_t(window.winId()))
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_done) {
            m_done = true;
            // After this paint is flushed to the window.
            QTimer::singleShot(0, this, [this] {
                SetBackground(m_c, m_window, XCB_NONE);
                xcb_flush(m_c);
                deleteLater();
            });
        }
        return false;
    }

private:
    xcb_connection_t* m_c;
    xcb_window_t m_window;
    bool m_done = false;
};

} // namespace

void ShowDrawn(QWidget& window)
{
    // Laid out, its pictures decoded and its type loaded, so the first paint is quick anyway.
    window.ensurePolished();
    {
        const QImage frame = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        // What the first frame shows is decoded: the stored pictures are read again when needed.
        Resources::ReleaseReadPages();
        xcb_connection_t* c = X11Connection();
        if (c && !window.isVisible()) {
            window.winId();
            const auto native = xcb_window_t(window.winId());
            if (const xcb_pixmap_t pixmap = UploadFrame(c, native, frame)) {
                SetBackground(c, native, pixmap);
                // The window holds on to it for as long as it is the background.
                xcb_free_pixmap(c, pixmap);
                new BackgroundRemover(window, c);
            }
        }
    }
    // The frame's copies, and what building the pages used on the way, are let go by now.
    GiveBackFreedMemory();
    window.show();
}

} // namespace platform
