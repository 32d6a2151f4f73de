#pragma once
#include "client/api/rest_transport.h"
#include "client/chat/reaction_scope.h"
#include "client/chat/reactions.h"

#include <QJsonObject>
#include <QObject>
#include <optional>

namespace mirvane {

class ChannelMessageStore;
class ConversationStore;
class MessageLists;
class ToastStore;

struct ReactionActionsDependencies {
    RestTransport &rest;
    ChannelMessageStore &channelMessages;
    ConversationStore &conversations;
    ToastStore &toasts;
};

// The user's own reactions and the moderators' removals, for channel and conversation
// messages. A change is written only after the service answered: the answer's list, or
// the shown list merged with the change when the answer carries none. Failures leave
// the stored reactions as they were.
class ReactionActions : public QObject {
    Q_OBJECT
    // The emoji key whose request started last; its pill is disabled until it ends.
    Q_PROPERTY(QString runningKey READ runningKey NOTIFY runningKeyChanged)
public:
    explicit ReactionActions(ReactionActionsDependencies dependencies, QObject *parent = nullptr);

    QString runningKey() const { return m_runningKey; }

    // A pill pressed: removes the user's reaction when it is theirs, else adds it.
    Q_INVOKABLE void toggle(const QVariantMap &scope, const QString &messageId, const QJsonObject &entry);
    // A picker choice: an emoji text, or a custom emoji object {id, name, imageUrl}.
    Q_INVOKABLE void pickUnicode(const QVariantMap &scope, const QString &messageId, const QString &emoji);
    Q_INVOKABLE void pickCustom(const QVariantMap &scope, const QString &messageId, const QJsonObject &emoji);

    QCoro::Task<bool> apply(reactions::ReactionScope scope, QString messageId, reactions::ReactionRequest request,
                            bool remove, std::optional<QJsonObject> customEmoji = std::nullopt);
    QCoro::Task<bool> clearAll(reactions::ReactionScope scope, QString messageId);
    // Channels only; a conversation scope does nothing (false).
    QCoro::Task<bool> removeUserReaction(reactions::ReactionScope scope, QString messageId, QString userId,
                                         reactions::ReactionRequest request);

    // The reactions the store holds for the message.
    QList<QJsonObject> storedReactions(const reactions::ReactionScope &scope, const QString &messageId) const;

signals:
    void runningKeyChanged();

private:
    MessageLists &listsOf(const reactions::ReactionScope &scope) const;
    void writeReactions(const reactions::ReactionScope &scope, const QString &messageId,
                        const QList<QJsonObject> &entries);
    void pick(const reactions::ReactionScope &scope, const QString &messageId, const reactions::ReactionRequest &request,
              const std::optional<QJsonObject> &customEmoji);
    void setRunningKey(const QString &key);
    void showFailure(const ApiError &error, const QString &fallbackKey);

    ReactionActionsDependencies m_deps;
    QString m_runningKey;
};

} // namespace mirvane
