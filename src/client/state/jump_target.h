#pragma once
#include <QObject>
#include <QString>

namespace mirvane {

// A message to scroll to once its channel is shown.
struct JumpTarget {
    Q_GADGET
    Q_PROPERTY(QString serverId MEMBER serverId)
    Q_PROPERTY(QString channelId MEMBER channelId)
    Q_PROPERTY(QString messageId MEMBER messageId)
    Q_PROPERTY(QString source MEMBER source)
public:
    QString serverId;
    QString channelId;
    QString messageId;
    QString source; // e.g. "notification"

    friend bool operator==(const JumpTarget &, const JumpTarget &) = default;
};

} // namespace mirvane
