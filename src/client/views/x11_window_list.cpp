/*
 * Lists the top-level windows of other applications on the X11 display as screen-share sources,
 * through the application's own xcb connection. It reads the window manager's _NET_CLIENT_LIST
 * from the first screen's root window, then drops this process's windows, first by window id and
 * then by _NET_WM_PID. Each remaining window is named by its title, and untitled windows are left
 * out. The result is empty when the app is not on X11 or the list cannot be read; every xcb reply
 * is released through Reply.
 */
#include "client/views/x11_window_list.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSet>
#include <QtGui/qguiapplication_platform.h>

#include <cstring>
#include <QWindow>

#include <xcb/xcb.h>

#include <memory>

namespace mirvane {

namespace {

// xcb allocates replies with malloc, so they are released with free.
struct FreeReply {
    void operator()(void *reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    // only_if_exists is 1, so a missing atom is not created and comes back as XCB_ATOM_NONE; a
    // failed request also gives XCB_ATOM_NONE.
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, uint16_t(strlen(name)), name), nullptr));
    return reply ? reply->atom : XCB_ATOM_NONE;
}

Reply<xcb_get_property_reply_t> property(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t name,
                                         xcb_atom_t type, uint32_t longs)
{
    // Reads up to `longs` 32-bit units from offset 0; a request error yields a null reply.
    return Reply<xcb_get_property_reply_t>(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, name, type, 0, longs), nullptr));
}

QString title(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t netName, xcb_atom_t utf8)
{
    // 256 units allow up to 1024 bytes of title; the UTF-8 _NET_WM_NAME is preferred, and the
    // legacy WM_NAME is used when it is absent or empty.
    auto reply = property(connection, window, netName, utf8, 256);
    if (!reply || xcb_get_property_value_length(reply.get()) <= 0)
        reply = property(connection, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 256);
    if (!reply)
        return {};
    const int length = xcb_get_property_value_length(reply.get());
    // The legacy WM_NAME is decoded as UTF-8 too, and qMax keeps a negative length from reaching
    // fromUtf8.
    return QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(reply.get())), qMax(0, length)).trimmed();
}

} // namespace

QList<ScreenSource> listShareableWindows()
{
    // nativeInterface gives null on platforms other than X11, and so does a missing qGuiApp, which
    // ends in an empty list.
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return {};
    // Only the first screen's root is searched.
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return {};
    const xcb_atom_t clientList = atom(connection, "_NET_CLIENT_LIST");
    const xcb_atom_t netName = atom(connection, "_NET_WM_NAME");
    const xcb_atom_t utf8 = atom(connection, "UTF8_STRING");
    const xcb_atom_t pidAtom = atom(connection, "_NET_WM_PID");
    // Up to 4096 window ids are read.
    const auto clients = property(connection, screen->root, clientList, XCB_ATOM_WINDOW, 4096);
    // The ids are read as 32-bit values below, so any other format is rejected.
    if (!clients || clients->format != 32)
        return {};

    QSet<WId> own;
    for (QWindow *window : QGuiApplication::allWindows())
        own.insert(window->winId());
    const auto ownPid = uint32_t(QCoreApplication::applicationPid());

    QList<ScreenSource> windows;
    const auto *ids = static_cast<const xcb_window_t *>(xcb_get_property_value(clients.get()));
    // The count comes from the byte length, for example 40 bytes / 4 = 10 windows.
    const int count = xcb_get_property_value_length(clients.get()) / int(sizeof(xcb_window_t));
    for (int i = 0; i < count; ++i) {
        const xcb_window_t id = ids[i];
        if (own.contains(WId(id)))
            continue;
        const auto pid = property(connection, id, pidAtom, XCB_ATOM_CARDINAL, 1);
        // Only a PID property of exactly 4 bytes is compared; windows without one are kept.
        if (pid && xcb_get_property_value_length(pid.get()) == 4
            && *static_cast<const uint32_t *>(xcb_get_property_value(pid.get())) == ownPid)
            continue;
        const QString name = title(connection, id, netName, utf8);
        if (name.isEmpty())
            continue;
        // The X window id is stored as a decimal string.
        windows << ScreenSource{ScreenSource::Kind::Window, QString::number(id), name};
    }
    return windows;
}

} // namespace mirvane
