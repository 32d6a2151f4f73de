#pragma once
#include "client/api/presigned_upload.h"
#include "client/state/record_list_model.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

#include <QCoroTask>

namespace mirvane {

class AuthStore;
class FriendsStore;
class RestTransport;
class ToastStore;

struct ProfileSettingsDependencies {
    RestTransport &rest;
    AuthStore &auth;
    FriendsStore &friends;
    ToastStore &toasts;
    // uploadViaPresignedPost: no value on success, else the error text.
    std::function<QCoro::Task<std::optional<QString>>(UploadSession session, QString path, QString fileName)> upload;
};

// The profile tab of the control centre: the avatar (upload and removal), the display
// name being edited, the direct-message policy and the blocked users. Each action shows
// one toast; the direct-message toggle moves only with the service's answer.
class ProfileSettings : public QObject {
    Q_OBJECT
    // The name being edited: at most 64 characters, refilled when the user's name changes.
    Q_PROPERTY(QString displayName READ displayName WRITE setDisplayName NOTIFY displayNameChanged)
    Q_PROPERTY(bool canSaveName READ canSaveName NOTIFY displayNameChanged)
    Q_PROPERTY(bool savingName READ savingName NOTIFY busyChanged)
    Q_PROPERTY(bool avatarBusy READ avatarBusy NOTIFY busyChanged)
    Q_PROPERTY(bool directMessagesSaving READ directMessagesSaving NOTIFY busyChanged)
    Q_PROPERTY(QString unblockingUserId READ unblockingUserId NOTIFY busyChanged)
    Q_PROPERTY(bool allowDirectMessages READ allowDirectMessages NOTIFY userChanged)
    Q_PROPERTY(bool hasAvatar READ hasAvatar NOTIFY userChanged)
    // The friends store's blocked users (Blocked user records, keyed by userId).
    Q_PROPERTY(mirvane::RecordListModel *blocked READ blocked CONSTANT)
public:
    static constexpr int nameLimit = 64;

    explicit ProfileSettings(ProfileSettingsDependencies dependencies, QObject *parent = nullptr);

    QString displayName() const { return m_displayName; }
    void setDisplayName(const QString &name);
    bool canSaveName() const { return !m_savingName && !m_displayName.trimmed().isEmpty(); }
    bool savingName() const { return m_savingName; }
    bool avatarBusy() const { return m_avatarBusy; }
    bool directMessagesSaving() const { return m_directMessagesSaving; }
    QString unblockingUserId() const { return m_unblockingUserId; }
    bool allowDirectMessages() const;
    bool hasAvatar() const;
    RecordListModel *blocked() { return &m_blocked; }

    // The tab opens: the name field starts from the user's name.
    Q_INVOKABLE void refill();
    Q_INVOKABLE void saveName() { saveDisplayName(); }
    // A file chosen in the picker (a local file address); every choice uploads.
    Q_INVOKABLE void uploadAvatar(const QUrl &file) { uploadAvatarFile(file.toLocalFile()); }
    Q_INVOKABLE void removeAvatar() { deleteAvatar(); }
    Q_INVOKABLE void toggleDirectMessages() { switchDirectMessages(); }
    Q_INVOKABLE void unblock(const QString &userId) { unblockUser(userId); }

    QCoro::Task<bool> saveDisplayName();
    QCoro::Task<bool> uploadAvatarFile(QString path);
    QCoro::Task<bool> deleteAvatar();
    QCoro::Task<bool> switchDirectMessages();
    QCoro::Task<bool> unblockUser(QString userId);

signals:
    void displayNameChanged();
    void busyChanged();
    void userChanged();

private:
    QString userName() const;
    void followUser();
    // Copies displayName and avatarUrl of a User answer into the signed-in user.
    void applyNameAndAvatar(const QJsonValue &answer);
    void setBusy(bool *flag, bool busy);

    ProfileSettingsDependencies m_deps;
    RecordListModel m_blocked{nullptr, QStringLiteral("userId")};
    QString m_displayName;
    QString m_shownUserName; // the user's name the field was last filled from
    bool m_savingName = false;
    bool m_avatarBusy = false;
    bool m_directMessagesSaving = false;
    QString m_unblockingUserId;
};

} // namespace mirvane
