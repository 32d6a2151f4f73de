#pragma once
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

namespace mirvane {

class ConversationCentre;
class VoiceStore;

struct ConversationCallDependencies {
    VoiceStore &voice;
    ConversationCentre &centre;
    // The voice service's conversation calls (each shows its own failures).
    std::function<void(const QString &conversationId, bool isGroup)> call;
    std::function<void(const QString &conversationId)> join;
    std::function<void()> leave;
};

// The voice room of the open conversation: whether the session is in it, who is there
// (live while in it, else the last snapshot), and call, join and leave. Conversations have
// no local mute or volume.
class ConversationCall : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool inRoom READ inRoom NOTIFY changed)
    Q_PROPERTY(bool connecting READ connecting NOTIFY changed)
    // One text per participant: name, plus the muted suffix.
    Q_PROPERTY(QStringList participants READ participants NOTIFY changed)
public:
    explicit ConversationCall(ConversationCallDependencies dependencies, QObject *parent = nullptr);

    bool inRoom() const;
    bool connecting() const;
    QStringList participants() const;

    Q_INVOKABLE void call();
    Q_INVOKABLE void join();
    Q_INVOKABLE void leave();

signals:
    void changed();

private:
    ConversationCallDependencies m_deps;
};

} // namespace mirvane
