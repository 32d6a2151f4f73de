/*
 * Builds and drives the system tray. setupTray creates a Tray, builds its menu, then attaches a
 * QSystemTrayIcon that shows that menu. Each action sends its object name to handleMenuSelection,
 * which shows the window, quits, or sends a tray-action event on the HostEventBus. TrayMenuState
 * keeps weak pointers to the parts that mirror the client UI's state. presenceOrder and
 * presenceItemIds share one index, which maps a clicked item to its presence value.
 */
#include "host/tray.h"

#include "client/host/host_protocol.h"
#include "client/state/presence.h"
#include "host/bridge/host_event_bus.h"
#include "host/bridge/host_event_payloads.h"
#include "host/host_log.h"
#include "host/window_operations.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWindow>
#include <algorithm>

namespace mirvane::host {

namespace {

// The presence values in the order of the menu's check items.
const std::array<QString, 4> &presenceOrder()
{
    // Index i here matches presenceItemIds and TrayMenuState::presenceItems, which ties the three
    // together.
    static const std::array<QString, 4> order{presence::online, presence::idle, presence::dnd, presence::offline};
    return order;
}

const std::array<QString, 4> &presenceItemIds()
{
    static const std::array<QString, 4> ids{trayitem::presenceOnline, trayitem::presenceIdle, trayitem::presenceDnd,
                                            trayitem::presenceOffline};
    return ids;
}

} // namespace

bool TrayMenuState::setPresence(const QString &value)
{
    QString ticked = value;
    // An unknown value falls back to online, so one item is still ticked.
    if (!presence::isPresenceValue(value)) {
        qCWarning(lcAppLib).noquote() << QStringLiteral("unknown presence preference received: \"%1\"").arg(value);
        ticked = presence::online;
    }
    for (std::size_t i = 0; i < presenceItems.size(); ++i) {
        // A deleted item stops the loop: items before it are already updated, later ones keep
        // their old tick.
        if (!presenceItems[i])
            return false;
        presenceItems[i]->setChecked(presenceOrder()[i] == ticked);
    }
    return true;
}

bool TrayMenuState::syncTrayMenuState(bool isAuthenticated, const QString &presencePreference)
{
    // Each check comes just before its change, so a missing logout leaves the submenu updated but
    // the ticks untouched.
    if (!presenceMenu)
        return false;
    presenceMenu->setEnabled(isAuthenticated);
    if (!logout)
        return false;
    logout->setEnabled(isAuthenticated);
    return setPresence(presencePreference);
}

std::unique_ptr<Tray> Tray::setupTray(QWindow *window, const QIcon &icon, HostEventBus &events, Quit quit)
{
    if (icon.isNull()) {
        qCWarning(lcAppLib) << "the tray cannot start without the program's icon";
        return nullptr;
    }
    // An empty Quit is replaced here, and the constructor is private, so m_quit is always
    // callable.
    if (!quit)
        quit = [] { QCoreApplication::exit(0); };
    // The constructor is private, so std::make_unique cannot reach it.
    std::unique_ptr<Tray> tray(new Tray(window, events, std::move(quit)));
    tray->buildMenu();

    // The icon is a child of the Tray, but the destructor deletes it explicitly before the menu
    // goes.
    tray->m_icon = new QSystemTrayIcon(icon, tray.get());
    tray->m_icon->setObjectName(QStringLiteral("main"));
    tray->m_icon->setToolTip(QStringLiteral("Mirvane"));
    tray->m_icon->setContextMenu(tray->m_menu.get());
    // Only the primary click; the platform opens the menu on the secondary one.
    connect(tray->m_icon, &QSystemTrayIcon::activated, tray.get(), [self = tray.get()](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            self->toggleWindow();
    });
    tray->m_icon->show();
    return tray;
}

Tray::Tray(QWindow *window, HostEventBus &events, Quit quit)
    : m_window(window), m_events(events), m_quit(std::move(quit))
{
}

Tray::~Tray()
{
    // The icon lets go of the menu before the menu goes.
    delete m_icon;
}

void Tray::buildMenu()
{
    m_menu = std::make_unique<QMenu>();
    addItem(m_menu.get(), trayitem::show, QStringLiteral("Mirvane'i Göster"));

    auto *presenceMenu = new QMenu(QStringLiteral("Durum değiştir"), m_menu.get());
    // Disabled until syncTrayMenuState reports a signed-in user; online starts ticked.
    presenceMenu->setEnabled(false);
    const std::array<QString, 4> texts{QStringLiteral("Çevrim içi"), QStringLiteral("Dışarıda"),
                                       QStringLiteral("Meşgul"), QStringLiteral("Çevrim dışı")};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        QAction *item = addItem(presenceMenu, presenceItemIds()[i], texts[i]);
        item->setCheckable(true);
        item->setChecked(i == 0);
        // Stored at the same index as its value in presenceOrder.
        m_state.presenceItems[i] = item;
    }
    m_menu->addMenu(presenceMenu);
    m_state.presenceMenu = presenceMenu;

    m_menu->addSeparator();
    QAction *logout = addItem(m_menu.get(), trayitem::logout, QStringLiteral("Çıkış yap"));
    logout->setEnabled(false);
    m_state.logout = logout;
    addItem(m_menu.get(), trayitem::quit, QStringLiteral("Uygulamayı kapat"));
}

QAction *Tray::addItem(QMenu *menu, const QString &id, const QString &text)
{
    QAction *item = menu->addAction(text);
    // The identifier becomes the object name, which item() finds with findChild.
    item->setObjectName(id);
    // Each item reports itself: the platform menus (D-Bus, XEmbed) trigger the action,
    // not the QMenu's own signal.
    connect(item, &QAction::triggered, this, [this, id] { handleMenuSelection(id); });
    return item;
}

QAction *Tray::item(const QString &id) const
{
    // findChild searches recursively, so the presence items in the submenu are found too.
    return m_menu ? m_menu->findChild<QAction *>(id) : nullptr;
}

void Tray::toggleWindow()
{
    // The window is held weakly; once it is gone, clicks do nothing.
    if (!m_window)
        return;
    // A minimised window counts as away: the click brings it back rather than hiding it.
    if (!m_window->isVisible() || isMinimised(m_window))
        showWindow(m_window);
    else
        m_window->hide();
}

void Tray::handleMenuSelection(const QString &id)
{
    if (id == trayitem::show) {
        showWindow(m_window);
    } else if (id == trayitem::quit) {
        m_quit();
    } else if (id == trayitem::logout) {
        m_events.send(QString(hostproto::trayActionEvent), logoutTrayAction());
    } else {
        // Any other identifier is looked up among the presence items, and its position picks the
        // value: presence_dnd at index 2 gives presence::dnd.
        const auto position = std::find(presenceItemIds().cbegin(), presenceItemIds().cend(), id);
        if (position != presenceItemIds().cend())
            handlePresenceMenuAction(presenceOrder()[std::size_t(position - presenceItemIds().cbegin())]);
    }
}

void Tray::handlePresenceMenuAction(const QString &value)
{
    // Also fixes the item a click on a ticked entry has just unticked.
    m_state.setPresence(value);
    // The event carries value itself, not the online fallback that setPresence ticks for an
    // unknown value.
    m_events.send(QString(hostproto::trayActionEvent), setPresenceTrayAction(value));
}

} // namespace mirvane::host
