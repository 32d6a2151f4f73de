/*
 * Stands in for the host in autostart tests. The test sets the three public flags, and both write
 * methods go through set(). When writeFails is true, set() leaves enabled untouched, so a failed
 * write never changes what a later read reports.
 */
#pragma once
// A desktop host that offers only autostart (kept in `enabled`, reads may fail); every other
// service answers with its failure value.
#include "client/host/host_services.h"

namespace mirvane::testing {

class AutostartHost final : public HostServices {
public:
    // The stored setting: reads report it and each successful write replaces it.
    bool enabled = false;
    // When true, isAutostartEnabled yields nullopt whatever enabled holds.
    bool readFails = false;
    bool writeFails = false;

    QCoro::Task<std::optional<bool>> isAutostartEnabled() override
    {
        co_return readFails ? std::nullopt : std::optional<bool>(enabled);
    }
    QCoro::Task<bool> enableAutostart() override { co_return set(true); }
    QCoro::Task<bool> disableAutostart() override { co_return set(false); }

    QCoro::Task<CommandResult> invoke(QString, QJsonObject) override
    {
        co_return CommandResult::failure(QStringLiteral("unsupported"));
    }
    // Hands back a default-constructed Unsubscribe and never keeps the callback, so no event is
    // ever delivered.
    Unsubscribe listen(const QString &, std::function<void(const QJsonObject &)>) override { return {}; }
    QCoro::Task<std::optional<QStringList>> currentDeepLinks() override { co_return std::nullopt; }
    Unsubscribe onDeepLinksOpened(std::function<void(const QStringList &)>) override { return {}; }
    QCoro::Task<std::optional<bool>> isNotificationPermissionGranted() override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> requestNotificationPermission() override { co_return std::nullopt; }
    QCoro::Task<bool> showNotification(DesktopNotification) override { co_return false; }
    QCoro::Task<bool> registerNotificationActionTypes(QList<NotificationActionType>) override { co_return false; }
    Unsubscribe onNotificationAction(std::function<void(const QJsonObject &)>) override { return {}; }
    QCoro::Task<bool> registerGlobalShortcuts(QStringList, std::function<void(const ShortcutEvent &)>) override
    {
        co_return false;
    }
    QCoro::Task<bool> unregisterGlobalShortcuts(QStringList) override { co_return false; }
    QCoro::Task<std::optional<bool>> queryMainWindow(WindowQuery) override { co_return std::nullopt; }
    QCoro::Task<bool> actOnMainWindow(WindowAction) override { co_return false; }
    Unsubscribe onMainWindowFocusChanged(std::function<void(bool)>) override { return {}; }
    Unsubscribe onMainWindowResized(std::function<void()>) override { return {}; }

private:
    // Returns false without touching enabled when writeFails is set, so a test can check that a
    // failed enable or disable leaves the old value readable.
    bool set(bool on)
    {
        if (writeFails)
            return false;
        enabled = on;
        return true;
    }
};

} // namespace mirvane::testing
