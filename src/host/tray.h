#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>
#include <memory>

class QAction;
class QIcon;
class QMenu;
class QSystemTrayIcon;
class QWindow;

namespace mirvane {
class HostEventBus;
}

namespace mirvane::host {

// Identifiers of the tray menu items: the object names of their actions.
namespace trayitem {
inline const QString show = QStringLiteral("show");
inline const QString presenceOnline = QStringLiteral("presence_online");
inline const QString presenceIdle = QStringLiteral("presence_idle");
inline const QString presenceDnd = QStringLiteral("presence_dnd");
inline const QString presenceOffline = QStringLiteral("presence_offline");
inline const QString logout = QStringLiteral("logout");
inline const QString quit = QStringLiteral("quit");
} // namespace trayitem

// The menu parts whose state follows the client UI: who is signed in and which presence
// is ticked. An item that no longer exists makes the operation fail.
class TrayMenuState {
public:
    QPointer<QMenu> presenceMenu;
    QPointer<QAction> logout;
    // In the order online, idle, dnd, offline.
    std::array<QPointer<QAction>, 4> presenceItems;

    // Ticks the item of `value` only; an unknown value is logged and ticks online.
    bool setPresence(const QString &value);
    // Enables the presence submenu and logout while signed in, then ticks the preference.
    // Stops at the first item that cannot be changed.
    bool syncTrayMenuState(bool isAuthenticated, const QString &presencePreference);
};

// The tray icon and its menu. A primary click brings back a hidden or minimised window
// and hides a visible one; the menu shows the window, changes presence, signs out or
// quits. Presence and sign-out picks reach the client UI as the tray-action event.
class Tray final : public QObject {
    Q_OBJECT
public:
    using Quit = std::function<void()>;

    // Builds the menu and the icon. Null when the program's icon is missing. A desktop
    // without a tray host still gets a tray (it shows nothing): the window stays
    // reachable because closing it then minimises it. `quit` defaults to ending the
    // event loop with status 0.
    static std::unique_ptr<Tray> setupTray(QWindow *window, const QIcon &icon, HostEventBus &events, Quit quit = {});
    ~Tray() override;

    QSystemTrayIcon *icon() const { return m_icon; }
    QMenu *menu() const { return m_menu.get(); }
    TrayMenuState &menuState() { return m_state; }
    // The menu item with this identifier, or null.
    QAction *item(const QString &id) const;

    // What a primary click on the icon does.
    void toggleWindow();
    // What picking the item with this identifier does; unknown identifiers do nothing.
    void handleMenuSelection(const QString &id);
    // Moves the tick at once, then tells the client UI.
    void handlePresenceMenuAction(const QString &value);

private:
    Tray(QWindow *window, HostEventBus &events, Quit quit);
    void buildMenu();
    QAction *addItem(QMenu *menu, const QString &id, const QString &text);

    QPointer<QWindow> m_window;
    HostEventBus &m_events;
    Quit m_quit;
    std::unique_ptr<QMenu> m_menu;
    TrayMenuState m_state;
    QSystemTrayIcon *m_icon = nullptr;
};

} // namespace mirvane::host
