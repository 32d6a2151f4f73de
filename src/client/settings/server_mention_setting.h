#pragma once
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <functional>

#include <QCoroTask>

namespace mirvane {

class RestTransport;
class ToastStore;
class WorkspaceStore;

struct ServerMentionSettingDependencies {
    RestTransport &rest;
    WorkspaceStore &workspace;
    ToastStore &toasts;
    std::function<QString()> currentUserId;
};

// The server tab of the control centre: the active server's name and whether its mentions
// notify the signed-in user. The toggle shows the new value at once and puts the old one
// back when the service refuses it.
class ServerMentionSetting : public QObject {
    Q_OBJECT
    // An active server with its record and the signed-in user's member record.
    Q_PROPERTY(bool available READ available NOTIFY changed)
    Q_PROPERTY(QString serverName READ serverName NOTIFY changed)
    Q_PROPERTY(bool mentionsEnabled READ mentionsEnabled NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
public:
    explicit ServerMentionSetting(ServerMentionSettingDependencies dependencies, QObject *parent = nullptr);

    bool available() const { return !server().isEmpty() && !ownMember().isEmpty(); }
    QString serverName() const;
    bool mentionsEnabled() const;
    bool saving() const { return m_saving; }

    Q_INVOKABLE void toggle() { switchMentions(); }
    QCoro::Task<bool> switchMentions();

signals:
    void changed();
    void savingChanged();

private:
    QJsonObject server() const;
    QJsonObject ownMember() const;
    void setSaving(bool saving);

    ServerMentionSettingDependencies m_deps;
    bool m_saving = false;
};

} // namespace mirvane
