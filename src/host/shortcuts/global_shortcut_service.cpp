/*
 * Takes global shortcuts either by X11 key grabs or through the desktop portal, chosen once in the
 * constructor from Options. Each press and release is routed, by its shortcut text, to the handler
 * registered for it. keyGrabber makes the X connection lazily, and the portal path rebinds the
 * whole registered set whenever it changes. The push-to-talk object is published on the bus in
 * both cases, and its signal is re-emitted as talk.
 */
#include "host/shortcuts/global_shortcut_service.h"

#include "host/shortcuts/portal_global_shortcuts.h"
#include "host/shortcuts/talk_control_object.h"
#include "host/shortcuts/x11_key_grabber.h"

#include <QGuiApplication>
#include <QPointer>

namespace mirvane::host {

GlobalShortcutService::GlobalShortcutService(Options options, QObject *parent) : QObject(parent)
{
    // useX11 wins over usePortal. With neither there is no way to take keys, and every
    // registration fails.
    if (options.useX11) {
        m_useX11 = true;
        m_display = options.display;
    } else if (options.usePortal) {
        m_portal = new PortalGlobalShortcuts(options.bus, this);
        connect(m_portal, &PortalGlobalShortcuts::activated, this,
                [this](const QString &id) { deliver(id, ShortcutState::Pressed); });
        connect(m_portal, &PortalGlobalShortcuts::deactivated, this,
                [this](const QString &id) { deliver(id, ShortcutState::Released); });
    }
    m_talkControl = new TalkControlObject(this);
    m_talkControlPublished = m_talkControl->publish(options.bus);
    connect(m_talkControl, &TalkControlObject::talk, this, &GlobalShortcutService::talk);
}

GlobalShortcutService::Options GlobalShortcutService::sessionOptions()
{
    Options options;
    const QString platform = QGuiApplication::platformName();
    // Under Wayland (a compositor named, or the session says so) an X grab only sees keys
    // typed into X programs.
    options.useX11 = !platform.startsWith(QLatin1String("wayland")) &&
                     qEnvironmentVariable("XDG_SESSION_TYPE") != QLatin1String("wayland") &&
                     qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    // Example: platform xcb with WAYLAND_DISPLAY set gives useX11 false, so the portal is used.
    options.usePortal = !options.useX11;
    return options;
}

GlobalShortcutService::~GlobalShortcutService() = default;

X11KeyGrabber *GlobalShortcutService::keyGrabber()
{
    // Only one connection attempt is made: a failure is remembered, and later calls return null
    // without retrying.
    if (m_useX11 && !m_x11Tried) {
        m_x11Tried = true;
        m_grabber = X11KeyGrabber::connect(m_display);
        if (m_grabber) {
            connect(m_grabber.get(), &X11KeyGrabber::pressed, this,
                    [this](const QString &id) { deliver(id, ShortcutState::Pressed); });
            connect(m_grabber.get(), &X11KeyGrabber::released, this,
                    [this](const QString &id) { deliver(id, ShortcutState::Released); });
        }
    }
    return m_grabber.get();
}

QCoro::Task<bool> GlobalShortcutService::registerShortcuts(QStringList shortcuts,
                                                           std::function<void(const ShortcutEvent &)> handler)
{
    if (shortcuts.isEmpty() || !handler)
        co_return false;
    for (const QString &shortcut : shortcuts) {
        // The whole list is rejected when any entry is already registered or does not parse.
        if (m_handlers.contains(shortcut) || !Accelerator::parse(shortcut))
            co_return false;
    }
    bool taken = false;
    if (keyGrabber()) {
        taken = grab(shortcuts);
    } else if (m_portal) {
        QPointer<GlobalShortcutService> self(this);
        // The portal binds the whole set at once: the ones held already and the new ones.
        QStringList wanted = m_handlers.keys();
        // Example: with F1 held, registering F2 binds [F1, F2].
        wanted += shortcuts;
        taken = co_await bindInPortal(wanted);
        if (!self)
            co_return false;
        // Another registration came in meanwhile with one of these.
        for (const QString &shortcut : shortcuts)
            taken = taken && !m_handlers.contains(shortcut);
    }
    // A concurrent registration of the same text, found just above, ends here with false and
    // leaves the handlers unchanged.
    if (!taken)
        co_return false;
    for (const QString &shortcut : shortcuts)
        m_handlers.insert(shortcut, handler);
    co_return true;
}

bool GlobalShortcutService::grab(const QStringList &shortcuts)
{
    QStringList taken;
    for (const QString &shortcut : shortcuts) {
        // parse cannot fail here because registerShortcuts checked every entry. On a failed grab,
        // the ones taken so far are released, so the set is all or nothing.
        if (!m_grabber->grab(shortcut, *Accelerator::parse(shortcut))) {
            for (const QString &done : taken)
                m_grabber->ungrab(done);
            return false;
        }
        taken << shortcut;
    }
    return true;
}

QCoro::Task<bool> GlobalShortcutService::bindInPortal(QStringList shortcuts)
{
    QPointer<GlobalShortcutService> self(this);
    const uint version = co_await m_portal->version();
    // A version of 0 ends the binding with false without calling bind.
    if (!self || version == 0)
        co_return false;
    const bool bound = co_await m_portal->bind(shortcuts);
    co_return bound;
}

QCoro::Task<bool> GlobalShortcutService::unregisterShortcuts(QStringList shortcuts)
{
    bool all = true;
    for (const QString &shortcut : shortcuts) {
        // remove runs first, so every entry is removed even after an earlier miss.
        all = m_handlers.remove(shortcut) && all;
        if (m_grabber)
            m_grabber->ungrab(shortcut);
    }
    if (m_portal) {
        if (m_handlers.isEmpty()) {
            // With nothing left, the portal session is closed instead of binding an empty set.
            m_portal->close();
        } else {
            // What stays registered is bound again on its own.
            QPointer<GlobalShortcutService> self(this);
            const bool rebound = co_await bindInPortal(m_handlers.keys());
            if (!self)
                co_return false;
            all = rebound && all;
        }
    }
    co_return all;
}

Unsubscribe GlobalShortcutService::onTalkControl(std::function<void(bool pressed)> callback)
{
    if (!callback)
        return {};
    // The connection uses this as its context, so the callback stops when the service is
    // destroyed; the returned function disconnects it.
    const QMetaObject::Connection connection = connect(this, &GlobalShortcutService::talk, this, std::move(callback));
    return [connection] { QObject::disconnect(connection); };
}

void GlobalShortcutService::deliver(const QString &shortcut, ShortcutState state)
{
    // A copy: the handler may unregister itself.
    const auto handler = m_handlers.value(shortcut);
    if (handler)
        handler(ShortcutEvent{shortcut, state});
}

} // namespace mirvane::host
