#pragma once
#include "client/social/private_note.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

#include <QCoroTask>

namespace mirvane {

class ConversationStore;
class FriendsStore;
class HubStatusStore;
class PresencePreferenceStore;
class RestTransport;
class SocialNavigationStore;
class ToastStore;
class WorkspaceStore;

struct UserProfileDependencies {
    RestTransport &rest;
    WorkspaceStore &workspace;
    FriendsStore &friends;
    ConversationStore &conversations;
    SocialNavigationStore &navigation;
    HubStatusStore &hubStatus;
    PresencePreferenceStore &presence;
    ToastStore &toasts;
    std::function<QString()> currentUserId;
    // Clears the viewed screen share and shows the social home.
    std::function<void()> showSocialHome;
};

namespace profile {

// Whether the member's nickname earns the "nickname in this server" chip: trimmed, not
// empty and not the display name apart from case and accents.
bool showsNickname(const QString &nickname, const QString &displayName);

} // namespace profile

// The one user profile dialog of the client: which user is open (and from which server),
// the summary, the private note with its saving, the tab, and the message button.
class UserProfile : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    Q_PROPERTY(QString userId READ userId NOTIFY openChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString username READ username NOTIFY changed)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY changed)
    Q_PROPERTY(QString presence READ presence NOTIFY changed)
    Q_PROPERTY(bool isBot READ isBot NOTIFY changed)
    Q_PROPERTY(bool isSelf READ isSelf NOTIFY changed)
    // Translated badge texts in order.
    Q_PROPERTY(QStringList badges READ badges NOTIFY changed)
    // {name, color} of the member's roles in the server it was opened from.
    Q_PROPERTY(QVariantList roles READ roles NOTIFY changed)
    Q_PROPERTY(QString bannerColor READ bannerColor NOTIFY changed)
    Q_PROPERTY(QString nickname READ nickname NOTIFY changed)
    Q_PROPERTY(QVariantList servers READ servers NOTIFY changed)
    Q_PROPERTY(QVariantList mutualFriends READ mutualFriends NOTIFY changed)
    Q_PROPERTY(bool showsMessageButton READ showsMessageButton NOTIFY changed)
    Q_PROPERTY(bool messageOpening READ messageOpening NOTIFY changed)
    Q_PROPERTY(mirvane::PrivateNote *note READ note CONSTANT)
    // "info", "servers" or "friends"; "info" at every opening.
    Q_PROPERTY(QString tab READ tab WRITE setTab NOTIFY tabChanged)
public:
    explicit UserProfile(UserProfileDependencies dependencies, QObject *parent = nullptr);

    bool isOpen() const { return m_request.has_value(); }
    QString userId() const { return m_request ? m_request->userId : QString(); }
    bool loading() const { return m_loading; }
    QString name() const;
    QString username() const;
    QString avatarUrl() const;
    QString presence() const;
    bool isBot() const;
    bool isSelf() const;
    QStringList badges() const;
    QVariantList roles() const;
    QString bannerColor() const;
    QString nickname() const;
    QVariantList servers() const;
    QVariantList mutualFriends() const;
    bool showsMessageButton() const { return !m_loading && !m_summary.isEmpty() && !isSelf() && !isBot(); }
    bool messageOpening() const { return m_messageOpening; }
    PrivateNote *note() { return &m_note; }
    QString tab() const { return m_tab; }
    void setTab(const QString &tab);

    // Opens the dialog for a user (serverId: the server it was opened from, or empty).
    Q_INVOKABLE void openProfile(const QString &userId, const QString &serverId = {});
    // Saves the note, then closes (unless another profile was opened meanwhile).
    Q_INVOKABLE void close() { closeAfterSaving(); }
    // The note box lost the focus.
    Q_INVOKABLE void saveNote() { saveNoteNow(); }
    Q_INVOKABLE void sendMessage() { openDirectMessage(); }

    QCoro::Task<void> load(quint64 request);
    QCoro::Task<bool> saveNoteNow() { return m_note.save(); }
    QCoro::Task<void> closeAfterSaving();
    QCoro::Task<bool> openDirectMessage();

signals:
    void openChanged();
    void changed();
    void tabChanged();

private:
    struct Request {
        quint64 number = 0;
        QString userId;
        QString serverId;
    };
    std::optional<QJsonObject> member() const;
    bool isCurrent(quint64 number) const { return m_request && m_request->number == number; }

    UserProfileDependencies m_deps;
    std::optional<Request> m_request;
    quint64 m_requests = 0;
    QJsonObject m_summary;
    bool m_loading = false;
    PrivateNote m_note;
    bool m_messageOpening = false;
    QString m_tab = QStringLiteral("info");
};

} // namespace mirvane
