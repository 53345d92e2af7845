/*
 * Asks an X11 window manager about the frames it puts around windows, by reading window properties
 * over the toolkit's own xcb connection. WindowManagerFrameExtents gives the frame of a managed
 * window in its normal state, and WindowManagerAnnouncesFrames tells whether such an answer can be
 * expected at all. WatchFrameExtents installs an event filter that reports changes to a handler
 * and also resets the remembered announcement, which is why that answer is stored only while the
 * filter is in place. Without xcb or an X11 connection the queries answer nullopt or false and
 * watching does nothing.
 */
#include "WindowFrame.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#ifdef QE_HAVE_XCB
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>
#endif

#ifdef QE_HAVE_XCB
namespace
{
// Null before the application object exists and when the program runs on another platform than
// X11; callers test for it.
xcb_connection_t* X11Connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t InternAtomNow(xcb_connection_t* connection, const char* name)
{
    // The 0 asks the server to create a missing atom, so XCB_ATOM_NONE results only when no reply
    // came. This waits for the server, which is why InternAtom keeps the results.
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// Atoms by name, asked of the server once for the program's connection.
xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name)
{
    static xcb_connection_t* known = nullptr;
    static std::map<std::string, xcb_atom_t> atoms;
    // Atom numbers are handed out by a server, so those learned over another connection are
    // dropped.
    if (connection != known)
    {
        atoms.clear();
        known = connection;
    }
    auto found = atoms.find(name);
    if (found == atoms.end())
        found = atoms.emplace(name, InternAtomNow(connection, name)).first;
    return found->second;
}

xcb_atom_t FrameExtentsAtom(xcb_connection_t* connection)
{
    return InternAtom(connection, "_NET_FRAME_EXTENTS");
}

// The values (atoms, windows) a property of a window lists.
std::vector<uint32_t> WindowList(xcb_connection_t* connection, xcb_window_t window,
                                 xcb_atom_t property, xcb_atom_t type)
{
    std::vector<uint32_t> values;
    // The length counts 32-bit units, so at most 4096 values are read and a longer list is cut.
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, window, property, type, 0, 4096);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    // A property that is absent or of another type gives an empty list, just like one without
    // values.
    if (reply && reply->format == 32 && reply->type == type)
    {
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        // The length is in bytes: 12 bytes make 3 values.
        values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

std::vector<uint32_t> RootList(xcb_connection_t* connection, xcb_atom_t property, xcb_atom_t type)
{
    // Reads the root window of the first screen.
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    if (!screens.rem)
        return {};
    return WindowList(connection, screens.data->root, property, type);
}

// Whether the running window manager announces frame extents: -1 not known (asked anew), or
// known while the filter below watches the root window for a window manager that comes or goes.
int AnnouncesFrames = -1;
// Set once the filter is installed. Until then nothing would reset AnnouncesFrames, so it must not
// be stored.
bool Watching = false;

// Sees the native events of the whole program and answers false throughout, so the toolkit still
// gets each one.
class TFrameExtentsFilter : public QAbstractNativeEventFilter
{
  public:
    explicit TFrameExtentsFilter(std::function<void(QWidget*)> handler)
        : FHandler(std::move(handler))
    {
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit marks an event sent by another client; masking it treats both kinds alike.
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        xcb_connection_t* connection = X11Connection();
        if (!connection)
            return false;
        // A window manager has started, stopped or changed what it supports, so the next question
        // goes to the server again.
        if (notify->atom == InternAtom(connection, "_NET_SUPPORTING_WM_CHECK") ||
            notify->atom == InternAtom(connection, "_NET_SUPPORTED"))
            AnnouncesFrames = -1;
        // WM_STATE counts too: WindowManagerFrameExtents gives nothing until that property is set,
        // so extents announced earlier become readable with this change.
        if (notify->atom != FrameExtentsAtom(connection) &&
            notify->atom != InternAtom(connection, "WM_STATE"))
            return false;
        // The toolkit handles the event first; the handler runs once it has.
        QPointer<QWidget> window = QWidget::find(static_cast<WId>(notify->window));
        // Null for a window that is no widget of this program, such as the root window. With the
        // window as the timer's context, the call is dropped if the widget is destroyed first.
        if (window)
            QTimer::singleShot(0, window,
                               [this, window]
                               {
                                   if (window)
                                       FHandler(window);
                               });
        return false;
    }

  private:
    std::function<void(QWidget*)> FHandler;
};
} // namespace
#endif

// No value means the frame is not known at present, which differs from a frame of zero width.
std::optional<QMargins> WindowManagerFrameExtents(const QWidget* window)
{
#ifdef QE_HAVE_XCB
    xcb_connection_t* connection = X11Connection();
    // Calling winId() on a widget without a native window would create one, so this test has to
    // come first.
    if (!connection || !window->testAttribute(Qt::WA_WState_Created))
        return std::nullopt;
    const xcb_atom_t atom = FrameExtentsAtom(connection);
    if (atom == XCB_ATOM_NONE)
        return std::nullopt;
    const auto id = static_cast<xcb_window_t>(window->winId());
    // The extents may be announced before the window manager manages the window (it answers a
    // request for them); only a managed window (one it has given its WM_STATE) is framed.
    const xcb_atom_t wmState = InternAtom(connection, "WM_STATE");
    if (WindowList(connection, id, wmState, wmState).empty())
        return std::nullopt;
    // A maximised, minimised or full-screen window has another decoration than the normal one.
    if (WindowManagerShowsOtherThanNormal(window))
        return std::nullopt;
    // Asks for four 32-bit values, the 16 bytes checked below; a shorter or differently typed
    // reply leaves the result empty.
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, id, atom, XCB_ATOM_CARDINAL, 0, 4);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    std::optional<QMargins> extents;
    if (reply && reply->type == XCB_ATOM_CARDINAL && reply->format == 32 &&
        xcb_get_property_value_length(reply) == 16)
    {
        // Left, right, top, bottom.
        uint32_t values[4];
        std::memcpy(values, xcb_get_property_value(reply), sizeof values);
        // QMargins takes left, top, right, bottom, so the middle two change places: 1, 2, 30, 4
        // becomes QMargins(1, 30, 2, 4).
        extents = QMargins(static_cast<int>(values[0]), static_cast<int>(values[2]),
                           static_cast<int>(values[1]), static_cast<int>(values[3]));
    }
    std::free(reply);
    return extents;
#else
    (void)window;
    return std::nullopt;
#endif
}

bool WindowManagerShowsOtherThanNormal(const QWidget* window)
{
#ifdef QE_HAVE_XCB
    xcb_connection_t* connection = X11Connection();
    if (!connection || !window->testAttribute(Qt::WA_WState_Created))
        return false;
    const auto id = static_cast<xcb_window_t>(window->winId());
    // One of these states is enough, so a window maximised in one direction alone already counts
    // as not normal.
    const xcb_atom_t notNormal[] = {InternAtom(connection, "_NET_WM_STATE_MAXIMIZED_VERT"),
                                    InternAtom(connection, "_NET_WM_STATE_MAXIMIZED_HORZ"),
                                    InternAtom(connection, "_NET_WM_STATE_HIDDEN"),
                                    InternAtom(connection, "_NET_WM_STATE_FULLSCREEN")};
    for (const uint32_t state :
         WindowList(connection, id, InternAtom(connection, "_NET_WM_STATE"), XCB_ATOM_ATOM))
        if (std::find(std::begin(notNormal), std::end(notNormal), state) != std::end(notNormal))
            return true;
    // Also reached when the window has no state property, since the list is then empty.
    return false;
#else
    (void)window;
    return false;
#endif
}

bool WindowManagerAnnouncesFrames()
{
#ifdef QE_HAVE_XCB
    xcb_connection_t* connection = X11Connection();
    if (!connection)
        return false;
    // 0 and 1 are remembered answers; -1 falls through and asks the server.
    if (AnnouncesFrames >= 0)
        return AnnouncesFrames == 1;
    // A window manager that runs names its check window on the root window.
    bool announces = false;
    if (!RootList(connection, InternAtom(connection, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW)
             .empty())
    {
        // The supported list is read only after a check window was found, so a list without a
        // running window manager does not count.
        const std::vector<uint32_t> atoms =
            RootList(connection, InternAtom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM);
        announces =
            std::find(atoms.begin(), atoms.end(), FrameExtentsAtom(connection)) != atoms.end();
    }
    if (Watching)
        AnnouncesFrames = announces ? 1 : 0;
    return announces;
#else
    return false;
#endif
}

void WatchFrameExtents(std::function<void(QWidget* window)> handler)
{
#ifdef QE_HAVE_XCB
    static TFrameExtentsFilter* filter = nullptr;
    // The first handler stays for the rest of the program and later calls are ignored. A call made
    // before there is an X11 connection installs nothing and may be repeated.
    if (filter || !X11Connection())
        return;
    filter = new TFrameExtentsFilter(std::move(handler));
    QCoreApplication::instance()->installNativeEventFilter(filter);
    Watching = true;
#else
    (void)handler;
#endif
}
