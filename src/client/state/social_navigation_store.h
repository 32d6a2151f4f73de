#pragma once
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

namespace mirvane {

// Which workspace ("server" or "friends") is shown and what is selected in the social
// home: a friend, a conversation, or a pending direct contact (at most one of them).
class SocialNavigationStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString activeWorkspace READ activeWorkspace WRITE setActiveWorkspace NOTIFY activeWorkspaceChanged)
    Q_PROPERTY(QVariant selectedFriendId READ selectedFriendIdForQml NOTIFY selectedFriendIdChanged)
    Q_PROPERTY(QVariant selectedConversationId READ selectedConversationIdForQml NOTIFY selectedConversationIdChanged)
    Q_PROPERTY(QVariant selectedDirectContact READ selectedDirectContactForQml NOTIFY selectedDirectContactChanged)

public:
    explicit SocialNavigationStore(QObject *parent = nullptr);

    QString activeWorkspace() const { return m_activeWorkspace; }
    const std::optional<QString> &selectedFriendId() const { return m_friendId; }
    const std::optional<QString> &selectedConversationId() const { return m_conversationId; }
    const std::optional<QJsonObject> &selectedDirectContact() const { return m_directContact; }

    // Each selection clears the other two.
    void setSelectedFriendId(std::optional<QString> id);
    void setSelectedConversationId(std::optional<QString> id);
    void setSelectedDirectContact(std::optional<QJsonObject> contact);

    // QML forms: an empty id or contact clears the selection.
    Q_INVOKABLE void selectFriend(const QString &id);
    Q_INVOKABLE void selectConversation(const QString &id);
    Q_INVOKABLE void selectDirectContact(const QJsonObject &contact);

public slots:
    // Anything but "friends" means "server".
    void setActiveWorkspace(const QString &workspace);
    // A direct conversation was created with the pending contact `userId`.
    void updateSelectedDirectConversationId(const QString &userId, const QString &conversationId);
    void reset();

signals:
    void activeWorkspaceChanged();
    void selectedFriendIdChanged();
    void selectedConversationIdChanged();
    void selectedDirectContactChanged();

private:
    QVariant selectedFriendIdForQml() const;
    QVariant selectedConversationIdForQml() const;
    QVariant selectedDirectContactForQml() const;
    void assign(std::optional<QString> friendId, std::optional<QString> conversationId,
                std::optional<QJsonObject> contact);

    QString m_activeWorkspace = QStringLiteral("server");
    std::optional<QString> m_friendId;
    std::optional<QString> m_conversationId;
    std::optional<QJsonObject> m_directContact;
};

} // namespace mirvane
