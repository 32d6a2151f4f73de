/*
 * Implements the in-memory host. Each override reads or writes the public fields the test sets,
 * and the emit* helpers deliver host events to the listeners registered through Listeners::add.
 * Listener lists are held by shared_ptr and each callback by its own shared_ptr, so an Unsubscribe
 * removes exactly its own entry and does nothing once the entry or host is gone. Window actions
 * update the window map, so later queries see their effect.
 */
#include "support/in_memory_host_services.h"

namespace mirvane::testing {

template <typename Callback>
Unsubscribe InMemoryHostServices::Listeners<Callback>::add(Callback callback)
{
    // Removal compares pointers, so adding the same callback twice gives two independent entries.
    auto shared = std::make_shared<Callback>(std::move(callback));
    callbacks->append(shared);
    // Captures only weak pointers: a second call finds the entry already released, and a call
    // after the host is destroyed finds no list.
    return [list = std::weak_ptr(callbacks), weak = std::weak_ptr<Callback>(shared)] {
        const auto callback = weak.lock();
        if (const auto all = list.lock(); all && callback)
            all->removeAll(callback);
    };
}

template <typename Callback>
template <typename... Args>
void InMemoryHostServices::Listeners<Callback>::call(Args &&...args) const
{
    // Iterates over a copy, so a callback that subscribes or unsubscribes during the call does not
    // disturb the loop; a callback removed mid-call still receives this event.
    const auto snapshot = *callbacks;
    for (const auto &callback : snapshot)
        (*callback)(args...);
}

InMemoryHostServices::InMemoryHostServices()
    : BridgedHostServices(commandBridge, eventBus)
{
}

void InMemoryHostServices::emitFocusChanged(bool focused)
{
    // The state is stored before listeners run, so a listener that queries focus already sees the
    // new value.
    window[WindowQuery::Focused] = focused;
    m_focusListeners.call(focused);
}

void InMemoryHostServices::emitResized()
{
    m_resizeListeners.call();
}

void InMemoryHostServices::emitNotificationAction(const QJsonObject &notification)
{
    m_actionListeners.call(notification);
}

void InMemoryHostServices::emitShortcut(const QString &shortcut, ShortcutState state)
{
    // An unregistered combination yields an empty function and is ignored.
    if (const auto handler = m_shortcuts.value(shortcut))
        handler(ShortcutEvent{shortcut, state});
}

QCoro::Task<std::optional<QStringList>> InMemoryHostServices::currentDeepLinks()
{
    co_return startLinks;
}

QCoro::Task<std::optional<bool>> InMemoryHostServices::isNotificationPermissionGranted()
{
    co_return permissionGranted;
}

QCoro::Task<std::optional<QString>> InMemoryHostServices::requestNotificationPermission()
{
    // Only "granted" sets permissionGranted; any other answer, including nullopt, is returned
    // without changing it.
    if (permissionAnswer == QStringLiteral("granted"))
        permissionGranted = true;
    co_return permissionAnswer;
}

QCoro::Task<bool> InMemoryHostServices::showNotification(DesktopNotification notification)
{
    if (failShow)
        co_return false;
    // Kept in shown only when the show succeeds.
    shown.append(std::move(notification));
    co_return true;
}

QCoro::Task<bool> InMemoryHostServices::registerNotificationActionTypes(QList<NotificationActionType> types)
{
    actionTypes = std::move(types);
    co_return true;
}

Unsubscribe InMemoryHostServices::onNotificationAction(std::function<void(const QJsonObject &)> callback)
{
    return m_actionListeners.add(std::move(callback));
}

QCoro::Task<bool> InMemoryHostServices::registerGlobalShortcuts(QStringList shortcuts,
                                                                std::function<void(const ShortcutEvent &)> handler)
{
    // All or nothing: if any combination is held elsewhere or already registered here, none is
    // registered and the call returns false. Duplicates within the list pass, because this check
    // runs before any insertion.
    for (const QString &shortcut : shortcuts) {
        if (heldElsewhere.contains(shortcut) || m_shortcuts.contains(shortcut))
            co_return false;
    }
    // Every combination in the call shares the same handler.
    for (const QString &shortcut : shortcuts)
        m_shortcuts.insert(shortcut, handler);
    co_return true;
}

QCoro::Task<bool> InMemoryHostServices::unregisterGlobalShortcuts(QStringList shortcuts)
{
    // Unknown combinations are skipped, so the call always succeeds.
    for (const QString &shortcut : shortcuts)
        m_shortcuts.remove(shortcut);
    co_return true;
}

QCoro::Task<std::optional<bool>> InMemoryHostServices::isAutostartEnabled()
{
    co_return autostart;
}

QCoro::Task<bool> InMemoryHostServices::enableAutostart()
{
    autostart = true;
    co_return true;
}

QCoro::Task<bool> InMemoryHostServices::disableAutostart()
{
    autostart = false;
    co_return true;
}

QCoro::Task<std::optional<bool>> InMemoryHostServices::queryMainWindow(WindowQuery query)
{
    // A failing query yields nullopt; a query missing from the map reads as false.
    if (failingQueries.contains(query))
        co_return std::nullopt;
    co_return window.value(query);
}

QCoro::Task<bool> InMemoryHostServices::actOnMainWindow(WindowAction action)
{
    // Recorded before the failure check, so failed attempts also appear in actions.
    actions.append(action);
    if (failingActions.contains(action))
        co_return false;
    switch (action) {
    case WindowAction::Unminimize:
        window[WindowQuery::Minimized] = false;
        break;
    case WindowAction::Show:
        window[WindowQuery::Visible] = true;
        break;
    case WindowAction::SetFocus:
        window[WindowQuery::Focused] = true;
        break;
    case WindowAction::Minimize:
        window[WindowQuery::Minimized] = true;
        window[WindowQuery::Focused] = false;
        break;
    case WindowAction::ToggleMaximize:
        // Flips the stored value, with an absent entry counting as false.
        window[WindowQuery::Maximized] = !window.value(WindowQuery::Maximized);
        break;
    case WindowAction::Close: // closing only hides the window
        window[WindowQuery::Visible] = false;
        window[WindowQuery::Focused] = false;
        break;
    case WindowAction::RequestUserAttention:
    case WindowAction::StartDragging:
        break;
    }
    co_return true;
}

Unsubscribe InMemoryHostServices::onMainWindowFocusChanged(std::function<void(bool focused)> callback)
{
    return m_focusListeners.add(std::move(callback));
}

Unsubscribe InMemoryHostServices::onMainWindowResized(std::function<void()> callback)
{
    return m_resizeListeners.add(std::move(callback));
}

} // namespace mirvane::testing
