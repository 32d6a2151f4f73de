#pragma once
#include <QJsonObject>
#include <QList>
#include <QString>

namespace mirvane {

// One group of the members panel.
struct MemberListGroup {
    QString key;      // "role:" + role id, "online" or "offline"
    QString title;    // the role's name; empty for the presence groups
    QString titleKey; // members.group.online or members.group.offline; empty for role groups
    QJsonObject role; // the role of a role group; empty otherwise
    QList<QJsonObject> members;
};

// Members who are not offline under their hoisted role (senior roles first), else under
// Online; offline members under Offline, senior members first. Empty groups are left out.
QList<MemberListGroup> groupMembersForList(const QList<QJsonObject> &members, const QList<QJsonObject> &roles);

} // namespace mirvane
