#pragma once
#include "client/host/host_services.h"

#include <QCoroTask>
#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <memory>

namespace mirvane::host {

class PortalGlobalShortcuts;
class TalkControlObject;
class X11KeyGrabber;

// The host's global shortcuts: combinations taken system-wide through an X11 key grab
// (when there is an X display and the session is not Wayland) or, on Wayland, through the
// desktop portal's GlobalShortcuts interface when the portal offers it; each press and
// release is reported to the handler registered with it. In every session the push-to-talk
// control is on the session bus. Without a way to take keys, registering fails and the bus
// control still works.
class GlobalShortcutService final : public QObject {
    Q_OBJECT
public:
    struct Options {
        bool useX11 = true;       // false: no key grabs (a Wayland session)
        bool usePortal = false;   // without key grabs, the desktop portal's shortcuts
        QByteArray display;       // the X display; $DISPLAY when empty
        QDBusConnection bus = QDBusConnection::sessionBus();
    };

    explicit GlobalShortcutService(Options options, QObject *parent = nullptr);
    // The options for this session: on Wayland the portal instead of key grabs.
    static Options sessionOptions();
    ~GlobalShortcutService() override;

    // All or nothing: false (and none taken) when any combination cannot be taken.
    QCoro::Task<bool> registerShortcuts(QStringList shortcuts, std::function<void(const ShortcutEvent &)> handler);
    // Releases the combinations; false when one of them was not registered.
    QCoro::Task<bool> unregisterShortcuts(QStringList shortcuts);
    Unsubscribe onTalkControl(std::function<void(bool pressed)> callback);

    // Connects to the X server on first use (start-up does not pay for the keymap).
    bool canGrabKeys() { return keyGrabber() != nullptr; }
    // True when shortcuts go through the desktop portal (whether it offers them or not).
    bool usesPortal() const { return m_portal != nullptr; }
    bool talkControlPublished() const { return m_talkControlPublished; }

signals:
    void talk(bool pressed);

private:
    void deliver(const QString &shortcut, ShortcutState state);
    bool grab(const QStringList &shortcuts);
    X11KeyGrabber *keyGrabber();
    QCoro::Task<bool> bindInPortal(QStringList shortcuts);

    std::unique_ptr<X11KeyGrabber> m_grabber;
    bool m_useX11 = false;
    bool m_x11Tried = false;
    QByteArray m_display;
    PortalGlobalShortcuts *m_portal = nullptr;
    TalkControlObject *m_talkControl = nullptr;
    bool m_talkControlPublished = false;
    QHash<QString, std::function<void(const ShortcutEvent &)>> m_handlers;
};

} // namespace mirvane::host
