// What a top-level window needs from the X server's window manager beyond what Qt does.
//
// Under a window manager, showing a window only asks the manager to map it, and hiding it
// only tells the manager to withdraw it: each is done some time later, when the manager
// handles the request. A window shown, hidden and shown again quicker than that (a message
// box re-used at once for the next wait or question) can be left unmapped at the end, while
// Qt holds it for shown: the manager drops a map request when an unmap of the same window
// already waits behind it, and a late withdrawal takes the new map with it. So each change
// is let finish before the next begins: a window is hidden only once the manager has mapped
// it, and shown again only once the manager has withdrawn it (it removes WM_STATE, or sets
// it to WithdrawnState).

#include "platform/forms/form.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMargins>
#include <QPoint>
#include <QThread>
#include <QWidget>

#include <QWindow>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <sys/uio.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace forms {

namespace {

// The longest wait for a window manager that does not answer (then the window is mapped or
// unmapped at once, as without the wait): far beyond what a loaded machine takes.
constexpr int kManagerLimitMs = 3000;

xcb_connection_t* xConnection()
{
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The atom of a name, asked of the X server until it gives one and then kept in `kept`.
xcb_atom_t keptAtom(xcb_connection_t* c, xcb_atom_t& kept, const char* name)
{
    if (kept == XCB_ATOM_NONE) {
        const auto length = static_cast<std::uint16_t>(std::strlen(name));
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, length, name), nullptr);
        if (r) kept = r->atom;
        std::free(r);
    }
    return kept;
}

xcb_atom_t wmStateAtom(xcb_connection_t* c)
{
    static xcb_atom_t atom = XCB_ATOM_NONE;
    return keptAtom(c, atom, "WM_STATE");
}

// The window's WM_STATE as the window manager keeps it: 0 withdrawn (or no such property),
// 1 normal, 3 iconic; -1 when the window is gone.
int wmState(xcb_connection_t* c, xcb_window_t w)
{
    const xcb_atom_t atom = wmStateAtom(c);
    if (atom == XCB_ATOM_NONE) return -1;
    xcb_get_property_reply_t* r = xcb_get_property_reply(c, xcb_get_property(c, 0, w, atom, atom, 0, 1), nullptr);
    if (!r) return -1;
    int state = 0;
    if (r->type == atom && r->format == 32 && xcb_get_property_value_length(r) >= 4)
        state = int(*static_cast<const std::uint32_t*>(xcb_get_property_value(r)));
    std::free(r);
    return state;
}

// True once the window manager has dealt with a map of the window: the window is mapped on
// the server (by the manager, or at once without one), or the manager keeps it iconic.
bool mapHandled(xcb_connection_t* c, xcb_window_t w)
{
    xcb_get_window_attributes_reply_t* r = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
    if (!r) return true; // the window is gone: nothing to wait for
    const bool m = r->map_state != XCB_MAP_STATE_UNMAPPED;
    std::free(r);
    return m || wmState(c, w) == 3;
}

// Waits until done(c, id) holds for a top-level window that is shown (or hidden) as
// `visible` says and has its X window, on an X server.
template <typename Done> void waitFor(QWidget* w, bool visible, Done done)
{
    if (!w || !w->isWindow() || w->isVisible() != visible || !w->internalWinId()) return;
    xcb_connection_t* c = xConnection();
    if (!c) return; // not on an X server
    const auto id = xcb_window_t(w->internalWinId());
    QElapsedTimer clock;
    clock.start();
    while (!done(c, id) && clock.elapsed() < kManagerLimitMs) QThread::msleep(2);
}

} // namespace

void awaitMapped(QWidget* w) { waitFor(w, true, mapHandled); }

void bringToFront(QWidget* w)
{
    if (!w || !w->isWindow() || !w->isVisible() || !w->internalWinId()) return;
    xcb_connection_t* c = xConnection();
    if (!c) return;
    awaitMapped(w);
    static xcb_atom_t active = XCB_ATOM_NONE;
    if (keptAtom(c, active, "_NET_ACTIVE_WINDOW") == XCB_ATOM_NONE) return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen) return;
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = xcb_window_t(w->internalWinId());
    e.type = active;
    e.data.data32[0] = 2; // the source: a pager or task bar, which the manager obeys
    e.data.data32[1] = XCB_CURRENT_TIME;
    e.data.data32[2] = XCB_NONE;
    xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&e));
    xcb_flush(c);
}

void setTransientFor(QWidget* w, QWidget* owner)
{
    if (!w || !owner || !w->isWindow() || !w->windowHandle()) return;
    QWidget* top = owner->window();
    if (!top || top == w || !top->windowHandle()) return;
    xcb_connection_t* c = xConnection();
    if (!c) return;
    // The platform window's own id: a window made anew (other flags) may keep an old widget id.
    const auto parent = xcb_window_t(top->windowHandle()->winId());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(w->windowHandle()->winId()), XCB_ATOM_WM_TRANSIENT_FOR,
                        XCB_ATOM_WINDOW, 32, 1, &parent);
    xcb_flush(c);
}

bool keyboardInTransit()
{
    if (!xConnection()) return false;
    const QWidget* active = QApplication::activeWindow();
    return !active || !active->isVisible();
}

namespace {

// The SHAPE extension's request that sets a window's input region to a list of rectangles
// (the extension's own library is not needed for this one request).
xcb_extension_t g_shape = {"SHAPE", 0};

struct ShapeRectangles {
    std::uint8_t major = 0;
    std::uint8_t minor = 0;
    std::uint16_t length = 0;
    std::uint8_t operation = 0; // Set
    std::uint8_t kind = 2; // Input
    std::uint8_t ordering = 0; // UnSorted
    std::uint8_t pad = 0;
    std::uint32_t window = 0;
    std::int16_t x = 0;
    std::int16_t y = 0;
};
static_assert(sizeof(ShapeRectangles) == 16);

void setInputRectangles(QWidget* w, const std::vector<xcb_rectangle_t>& rects)
{
    if (!w || !w->isWindow() || !w->internalWinId()) return;
    xcb_connection_t* c = xConnection();
    if (!c) return;
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(c, &g_shape);
    if (!shape || !shape->present) return;
    ShapeRectangles out;
    out.window = xcb_window_t(w->internalWinId());
    static const xcb_protocol_request_t request = {4, &g_shape, 1, 1};
    iovec parts[6]{};
    parts[2].iov_base = &out;
    parts[2].iov_len = sizeof(out);
    parts[3].iov_len = 0;
    parts[4].iov_base = const_cast<xcb_rectangle_t*>(rects.data());
    parts[4].iov_len = rects.size() * sizeof(xcb_rectangle_t);
    parts[5].iov_len = 0;
    xcb_send_request(c, 0, parts + 2, &request);
    xcb_flush(c);
}

} // namespace

void setInputArea(QWidget* w, const QRect& area)
{
    std::vector<xcb_rectangle_t> rects;
    if (!area.isEmpty())
        rects.push_back({std::int16_t(area.x()), std::int16_t(area.y()), std::uint16_t(area.width()),
                         std::uint16_t(area.height())});
    setInputRectangles(w, rects);
}

void setWholeInputArea(QWidget* w) { setInputRectangles(w, {{0, 0, 32767, 32767}}); }

bool managerFrame(QWidget* w, QMargins& frame, QPoint& corner)
{
    if (!w || !w->isWindow() || !w->isVisible() || !w->internalWinId()) return false;
    xcb_connection_t* c = xConnection();
    if (!c) return false;
    awaitMapped(w);
    static xcb_atom_t extents = XCB_ATOM_NONE;
    if (keptAtom(c, extents, "_NET_FRAME_EXTENTS") == XCB_ATOM_NONE) return false;
    const auto id = xcb_window_t(w->internalWinId());
    xcb_get_property_reply_t* r
        = xcb_get_property_reply(c, xcb_get_property(c, 0, id, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
    if (!r) return false;
    if (r->format == 32 && xcb_get_property_value_length(r) >= 16) {
        const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(r));
        frame = QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3])); // left, right, top, bottom
    }
    std::free(r);
    if (frame.isNull()) return false;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen) return false;
    xcb_translate_coordinates_reply_t* t
        = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, screen->root, 0, 0), nullptr);
    if (!t) return false;
    corner = QPoint(t->dst_x, t->dst_y);
    std::free(t);
    return true;
}

void awaitWithdrawal(QWidget* w)
{
    waitFor(w, false, [](xcb_connection_t* c, xcb_window_t id) { return wmState(c, id) <= 0; });
}

} // namespace forms
