#pragma once
#include "host/shortcuts/accelerator.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <memory>

class QSocketNotifier;
struct xcb_connection_t;

namespace mirvane::host {

// System-wide key combinations on X11: a passive grab on the root window of an X
// connection of its own, for every combination of the lock modifiers (Caps Lock,
// Num Lock) so the shortcut works with them on. Detectable auto-repeat makes a held key
// one press and one release. Events are read from the connection's socket on the thread's
// event loop; nothing here blocks waiting for a key.
class X11KeyGrabber final : public QObject {
    Q_OBJECT
public:
    // Null when there is no X display to talk to (a Wayland session without one, say).
    static std::unique_ptr<X11KeyGrabber> connect(const QByteArray &display = {});
    ~X11KeyGrabber() override;

    // Takes the combination for `id`; false when the key has no keycode on this keyboard
    // or another client holds the combination (nothing stays grabbed then).
    bool grab(const QString &id, const Accelerator &accelerator);
    void ungrab(const QString &id);
    bool detectableAutoRepeat() const { return m_detectableAutoRepeat; }

signals:
    void pressed(const QString &id);
    void released(const QString &id);

private:
    struct Grab {
        QList<std::uint8_t> keycodes;
        std::uint16_t modifiers = 0;
        bool down = false;
        std::uint8_t downKeycode = 0;
    };

    explicit X11KeyGrabber(xcb_connection_t *connection, int screen);
    void readEvents();
    // One key event: its type (press or release), keycode and modifier state.
    void handle(std::uint8_t type, std::uint8_t keycode, std::uint16_t state);
    QList<std::uint8_t> keycodesOf(std::uint32_t keysym);
    std::uint16_t numLockMask();
    QList<std::uint16_t> lockCombinations();
    bool grabKeycode(std::uint8_t keycode, std::uint16_t modifiers, QList<std::pair<std::uint8_t, std::uint16_t>> &taken);
    void ungrabKeycodes(const QList<std::pair<std::uint8_t, std::uint16_t>> &taken);

    xcb_connection_t *m_connection;
    std::uint32_t m_root = 0;
    QSocketNotifier *m_notifier = nullptr;
    bool m_detectableAutoRepeat = false;
    QHash<QString, Grab> m_grabs;
};

} // namespace mirvane::host
