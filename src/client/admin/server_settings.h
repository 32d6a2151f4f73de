#pragma once
#include "client/admin/image_upload.h"

#include <QJsonObject>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <functional>

#include <QCoroTask>

namespace mirvane {

class AuthStore;
class RestTransport;
class ToastStore;
class WorkspaceStore;

struct ServerSettingsDependencies {
    RestTransport &rest;
    WorkspaceStore &workspace;
    AuthStore &auth;
    ToastStore &toasts;
    std::function<QCoro::Task<void>(QString serverId)> reloadServer;
    imageUpload::Upload upload;
};

// The server settings dialog of the open server: which tabs the user sees and which is
// shown, and the general tab (name, icon, background). Views reach it as "ServerSettings".
class ServerSettings : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList tabs READ tabs NOTIFY tabsChanged)
    Q_PROPERTY(QString currentTab READ currentTab WRITE setCurrentTab NOTIFY currentTabChanged)
    Q_PROPERTY(QVariantMap server READ serverForQml NOTIFY serverChanged)
    Q_PROPERTY(QString initials READ initials NOTIFY serverChanged)
    Q_PROPERTY(bool isOwner READ isOwner NOTIFY serverChanged)
    Q_PROPERTY(bool canEdit READ canEdit NOTIFY serverChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY busyChanged)
    Q_PROPERTY(bool iconBusy READ iconBusy NOTIFY busyChanged)
    Q_PROPERTY(bool backgroundBusy READ backgroundBusy NOTIFY busyChanged)
public:
    explicit ServerSettings(ServerSettingsDependencies dependencies, QObject *parent = nullptr);

    QStringList tabs() const { return m_tabs; }
    QString currentTab() const { return m_currentTab; }
    void setCurrentTab(const QString &tab);
    QJsonObject server() const;
    QVariantMap serverForQml() const { return server().toVariantMap(); }
    QString initials() const;
    bool isOwner() const;
    bool canEdit() const;
    bool saving() const { return m_saving; }
    bool iconBusy() const { return m_iconBusy; }
    bool backgroundBusy() const { return m_backgroundBusy; }

    // The dialog opens on the first tab the user may see.
    Q_INVOKABLE void open();
    Q_INVOKABLE void saveName(const QString &name);
    // path: a local file path or file URL. kind: "icon" or "background".
    Q_INVOKABLE void uploadImage(const QString &kind, const QString &path);
    Q_INVOKABLE void removeImage(const QString &kind);

signals:
    void tabsChanged();
    void currentTabChanged();
    void serverChanged();
    void busyChanged();
    // Saving the name succeeded: the dialog closes.
    void closeRequested();

private:
    void followRights();
    void setBusy(const QString &kind, bool busy);
    void replaceServer(const QJsonObject &saved);
    QCoro::Task<void> rename(QString serverId, QString name);
    QCoro::Task<void> upload(QString serverId, QString kind, QString path);
    QCoro::Task<void> remove(QString serverId, QString kind);

    ServerSettingsDependencies m_deps;
    QStringList m_tabs;
    QString m_currentTab;
    QString m_tabsServerId;
    bool m_saving = false;
    bool m_iconBusy = false;
    bool m_backgroundBusy = false;
};

} // namespace mirvane
