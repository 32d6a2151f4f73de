#pragma once
#include "client/host/host_services.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <memory>

namespace mirvane::host {

class TalkControlObject;
class X11KeyGrabber;

// The host's global shortcuts: combinations taken system-wide through an X11 key grab
// (when there is an X display and the session is not Wayland), each press and release
// reported to the handler registered with it; and, in every session, the push-to-talk
// control on the session bus. Without a way to take keys, registering fails and the bus
// control still works.
class GlobalShortcutService final : public QObject {
    Q_OBJECT
public:
    struct Options {
        bool useX11 = true;       // false: no key grabs (a Wayland session)
        QByteArray display;       // the X display; $DISPLAY when empty
        QDBusConnection bus = QDBusConnection::sessionBus();
    };

    explicit GlobalShortcutService(Options options, QObject *parent = nullptr);
    // The options for this session: no key grabs on Wayland.
    static Options sessionOptions();
    ~GlobalShortcutService() override;

    // All or nothing: false (and none taken) when any combination cannot be taken.
    bool registerShortcuts(const QStringList &shortcuts, std::function<void(const ShortcutEvent &)> handler);
    // Releases the combinations; false when one of them was not registered.
    bool unregisterShortcuts(const QStringList &shortcuts);
    Unsubscribe onTalkControl(std::function<void(bool pressed)> callback);

    bool canGrabKeys() const { return bool(m_grabber); }
    bool talkControlPublished() const { return m_talkControlPublished; }

signals:
    void talk(bool pressed);

private:
    void deliver(const QString &shortcut, ShortcutState state);

    std::unique_ptr<X11KeyGrabber> m_grabber;
    TalkControlObject *m_talkControl = nullptr;
    bool m_talkControlPublished = false;
    QHash<QString, std::function<void(const ShortcutEvent &)>> m_handlers;
};

} // namespace mirvane::host
