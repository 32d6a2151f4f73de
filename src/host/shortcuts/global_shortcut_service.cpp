#include "host/shortcuts/global_shortcut_service.h"

#include "host/shortcuts/talk_control_object.h"
#include "host/shortcuts/x11_key_grabber.h"

#include <QGuiApplication>

namespace mirvane::host {

GlobalShortcutService::GlobalShortcutService(Options options, QObject *parent) : QObject(parent)
{
    if (options.useX11) {
        m_grabber = X11KeyGrabber::connect(options.display);
        if (m_grabber) {
            connect(m_grabber.get(), &X11KeyGrabber::pressed, this,
                    [this](const QString &id) { deliver(id, ShortcutState::Pressed); });
            connect(m_grabber.get(), &X11KeyGrabber::released, this,
                    [this](const QString &id) { deliver(id, ShortcutState::Released); });
        }
    }
    m_talkControl = new TalkControlObject(this);
    m_talkControlPublished = m_talkControl->publish(options.bus);
    connect(m_talkControl, &TalkControlObject::talk, this, &GlobalShortcutService::talk);
}

GlobalShortcutService::Options GlobalShortcutService::sessionOptions()
{
    Options options;
    const QString platform = QGuiApplication::platformName();
    // Under Wayland an X grab only sees keys typed into X programs.
    options.useX11 = !platform.startsWith(QLatin1String("wayland")) &&
                     qEnvironmentVariable("XDG_SESSION_TYPE") != QLatin1String("wayland");
    return options;
}

GlobalShortcutService::~GlobalShortcutService() = default;

bool GlobalShortcutService::registerShortcuts(const QStringList &shortcuts,
                                              std::function<void(const ShortcutEvent &)> handler)
{
    if (!m_grabber || shortcuts.isEmpty() || !handler)
        return false;
    QStringList taken;
    for (const QString &shortcut : shortcuts) {
        const std::optional<Accelerator> accelerator = Accelerator::parse(shortcut);
        if (m_handlers.contains(shortcut) || !accelerator || !m_grabber->grab(shortcut, *accelerator)) {
            for (const QString &done : taken)
                m_grabber->ungrab(done);
            return false;
        }
        taken << shortcut;
    }
    for (const QString &shortcut : shortcuts)
        m_handlers.insert(shortcut, handler);
    return true;
}

bool GlobalShortcutService::unregisterShortcuts(const QStringList &shortcuts)
{
    bool all = true;
    for (const QString &shortcut : shortcuts) {
        all = m_handlers.remove(shortcut) && all;
        if (m_grabber)
            m_grabber->ungrab(shortcut);
    }
    return all;
}

Unsubscribe GlobalShortcutService::onTalkControl(std::function<void(bool pressed)> callback)
{
    if (!callback)
        return {};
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
