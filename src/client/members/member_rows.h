#pragma once
#include "client/state/member_list_groups.h"
#include "client/state/record_list_model.h"

#include <QHash>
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

// The same rows, built again only for members whose record or group changed since the
// last call (and all of them when the roles, the own presence or the local mutes changed).
// Unchanged rows are the very same records, so the list model sees them as unchanged at
// once and the panel's paging costs only the rows it adds.
class MemberRowCache {
public:
    QList<QJsonObject> rows(const MemberRowInputs &inputs);

private:
    struct Entry {
        QJsonObject member;
        QString section;
        QJsonObject row;
    };
    QList<QJsonObject> m_roles;
    QString m_selfUserId;
    QString m_selfPresence;
    QSet<QString> m_localMuted;
    QHash<QString, Entry> m_entries;
};

// The presence label key of a status (online, idle, dnd, offline; anything else is offline).
QString presenceLabelKey(const QString &status);

// The members as a list model; each field is a role of its own (section for the list's
// section headers), so delegates read plain values rather than a whole record.
class MemberRowsModel : public RecordListModel {
    Q_OBJECT
public:
    enum {
        SectionRole = RecordIdRole + 1,
        LabelRole,
        NameColorRole,
        AvatarUrlRole,
        PresenceRole,
        StatusKeyRole,
        IsBotRole,
    };
    explicit MemberRowsModel(QObject *parent = nullptr) : RecordListModel(parent, QStringLiteral("userId")) {}
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;
};

} // namespace mirvane
