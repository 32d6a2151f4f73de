#pragma once
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <functional>

#include <QCoroTask>

namespace mirvane {

class HubStatusStore;
class PresencePreferenceStore;

// The user panel's own state beyond the stores: the hub connection badge and whether a
// presence change is being saved. Views reach it as "UserPanelState".
class UserPanelState : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap hubBadge READ hubBadge NOTIFY hubBadgeChanged)
    // The presence the panel shows: offline while the hub is down, else the preference.
    Q_PROPERTY(QString shownPresence READ shownPresence NOTIFY shownPresenceChanged)
    Q_PROPERTY(bool presenceSaving READ presenceSaving NOTIFY presenceSavingChanged)
public:
    // applyPresence: stores and publishes a presence value; done when the service answered.
    using ApplyPresence = std::function<QCoro::Task<void>(QString value)>;
    UserPanelState(HubStatusStore &hubStatus, PresencePreferenceStore &preference, ApplyPresence applyPresence,
                   QObject *parent = nullptr);

    QVariantMap hubBadge() const { return m_hubBadge; }
    bool presenceSaving() const { return m_saving > 0; }
    QString shownPresence() const { return m_shownPresence; }

    // One of online, idle, dnd, offline; anything else is ignored.
    Q_INVOKABLE void choosePresence(const QString &value);

signals:
    void hubBadgeChanged();
    void presenceSavingChanged();
    void shownPresenceChanged();

private:
    QCoro::Task<void> runPresence(QString value);
    void rebuildHubBadge();
    void rebuildShownPresence();

    HubStatusStore &m_hubStatus;
    PresencePreferenceStore &m_preference;
    ApplyPresence m_applyPresence;
    QVariantMap m_hubBadge;
    QString m_shownPresence;
    int m_saving = 0; // changes in flight
};

} // namespace mirvane
