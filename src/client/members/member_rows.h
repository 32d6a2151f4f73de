#pragma once
#include "client/state/member_list_groups.h"
#include "client/state/record_list_model.h"

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantMap>

namespace mirvane {

struct MemberRowInputs {
    QList<MemberListGroup> groups; // already cut to the render limit
    QList<QJsonObject> roles;
    QString selfUserId;
    QString selfPresence; // what the user's own row shows
    QSet<QString> localMutedUserIds;
};

// One record per rendered member, keyed by `userId`, with the group key as `section`:
// {userId, section, label, username, color, avatarUrl, initial, presence, statusKey, isBot}.
// statusKey names the second line: server mute, local mute, else the presence label.
QList<QJsonObject> buildMemberRows(const MemberRowInputs &inputs);

// The presence label key of a status (online, idle, dnd, offline; anything else is offline).
QString presenceLabelKey(const QString &status);

// The members as a list model with the extra role `section` for the list's section headers.
class MemberRowsModel : public RecordListModel {
    Q_OBJECT
public:
    enum { SectionRole = RecordIdRole + 1 };
    explicit MemberRowsModel(QObject *parent = nullptr) : RecordListModel(parent, QStringLiteral("userId")) {}
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;
};

} // namespace mirvane
