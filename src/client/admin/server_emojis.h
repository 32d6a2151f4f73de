#pragma once
#include "client/admin/image_upload.h"
#include "client/state/record_list_model.h"

#include <QObject>
#include <functional>

#include <QCoroTask>

namespace mirvane {

class RestTransport;
class ToastStore;
class WorkspaceStore;

struct ServerEmojisDependencies {
    RestTransport &rest;
    WorkspaceStore &workspace;
    ToastStore &toasts;
    std::function<QCoro::Task<void>(QString serverId)> reloadServer;
    imageUpload::Upload upload;
    // The server's emoji changed (the reaction picker loads them again).
    std::function<void(QString serverId)> emojisChanged;
};

namespace emojiRules {
// Animated when the type is image/gif or the name ends in ".gif", in any letter case.
bool isAnimated(const QString &contentType, const QString &fileName);
} // namespace emojiRules

// The emojis tab of the server settings: the server's own emojis (upload, rename, delete)
// and the read-only external ones. Views reach it as "ServerEmojis".
class ServerEmojis : public QObject {
    Q_OBJECT
    Q_PROPERTY(mirvane::RecordListModel *local READ local CONSTANT)
    Q_PROPERTY(mirvane::RecordListModel *external READ external CONSTANT)
    Q_PROPERTY(int totalCount READ totalCount NOTIFY stateChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool creating READ creating NOTIFY stateChanged)
    Q_PROPERTY(QString savingId READ savingId NOTIFY stateChanged)
    Q_PROPERTY(QString deletingId READ deletingId NOTIFY stateChanged)
    // The create form.
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY formChanged)
    Q_PROPERTY(QString filePath READ filePath WRITE setFilePath NOTIFY formChanged)
    Q_PROPERTY(QString fileName READ fileName NOTIFY formChanged)
public:
    explicit ServerEmojis(ServerEmojisDependencies dependencies, QObject *parent = nullptr);

    RecordListModel *local() { return &m_local; }
    RecordListModel *external() { return &m_external; }
    int totalCount() const { return int(m_local.records().size() + m_external.records().size()); }
    bool loading() const { return m_loading; }
    bool creating() const { return m_creating; }
    QString savingId() const { return m_savingId; }
    QString deletingId() const { return m_deletingId; }
    QString name() const { return m_name; }
    void setName(const QString &name);
    QString filePath() const { return m_filePath; }
    // A local path or a file URL.
    void setFilePath(const QString &path);
    QString fileName() const;

    Q_INVOKABLE void open();
    Q_INVOKABLE void clearForm();
    Q_INVOKABLE void create();
    Q_INVOKABLE void rename(const QString &emojiId, const QString &name);
    Q_INVOKABLE void remove(const QString &emojiId);

signals:
    void stateChanged();
    void formChanged();

private:
    void serverChanged();
    QCoro::Task<void> load(QString serverId);
    QCoro::Task<void> upload(QString serverId, QString name, QString path);
    QCoro::Task<void> saveName(QString serverId, QString emojiId, QString name);
    QCoro::Task<void> drop(QString serverId, QString emojiId);
    QCoro::Task<void> changed(QString serverId);
    bool isLocal(const QString &emojiId) const;

    ServerEmojisDependencies m_deps;
    RecordListModel m_local;
    RecordListModel m_external;
    QString m_serverId;
    bool m_loading = false;
    bool m_creating = false;
    QString m_savingId;
    QString m_deletingId;
    QString m_name;
    QString m_filePath;
};

} // namespace mirvane
