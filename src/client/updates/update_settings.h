#pragma once
#include <QJsonObject>
#include <QObject>
#include <optional>

#include <QCoroTask>

namespace mirvane {

class HostServices;
class ToastStore;

// The updates section of the settings' app tab: the running version, a check on demand
// that remembers what it found, and the install of that version (the program restarts).
class UpdateSettings : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString currentVersion READ currentVersion CONSTANT)
    // Inside the desktop host only.
    Q_PROPERTY(bool available READ available CONSTANT)
    Q_PROPERTY(bool checking READ checking NOTIFY busyChanged)
    Q_PROPERTY(bool installing READ installing NOTIFY busyChanged)
    Q_PROPERTY(bool hasUpdate READ hasUpdate NOTIFY updateChanged)
    Q_PROPERTY(QString updateVersion READ updateVersion NOTIFY updateChanged)
    // The publication date and the notes, or the fallback line (in the language in effect).
    Q_PROPERTY(QString updateSummary READ updateSummary NOTIFY updateChanged)
public:
    // `host` null: running without the desktop host.
    UpdateSettings(HostServices *host, ToastStore &toasts, QObject *parent = nullptr);

    QString currentVersion() const;
    bool available() const { return m_host != nullptr; }
    bool checking() const { return m_checking; }
    bool installing() const { return m_installing; }
    bool hasUpdate() const { return m_update.has_value(); }
    QString updateVersion() const;
    QString updateSummary() const;

    Q_INVOKABLE void check() { checkNow(); }
    Q_INVOKABLE void install() { installNow(); }
    QCoro::Task<void> checkNow();
    QCoro::Task<void> installNow();

signals:
    void busyChanged();
    void updateChanged();

private:
    void setBusy(bool checking, bool installing);

    HostServices *m_host;
    ToastStore &m_toasts;
    std::optional<QJsonObject> m_update;
    bool m_checking = false;
    bool m_installing = false;
};

} // namespace mirvane
