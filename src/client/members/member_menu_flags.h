#pragma once
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>

// Which items the member context menu (and the message author menu) offers for a target.
namespace mirvane {

struct MemberMenuSubject {
    QJsonObject server;
    QString selfUserId;
    QJsonObject actor;  // the user's own member record, empty when missing
    QJsonObject target; // the target's member record, empty when the target is no member
    QString targetUserId;
    QList<QJsonObject> roles;
    bool targetIsBot = false;
    // Servers the target could be invited to (see ChannelSidebar::inviteTargets).
    int inviteTargetCount = 0;
    // The message author menu also offers messaging to authors who are no members.
    bool authorMenu = false;
};

struct MemberMenuFlags {
    bool manageRoles = false;
    bool kick = false;
    bool mute = false;
    bool timeout = false;
    bool ban = false;
    bool localAudio = false;
    bool message = false;
    bool block = false;
    bool invite = false;

    bool any() const { return manageRoles || kick || mute || timeout || ban || localAudio || message || block || invite; }
    QVariantMap toMap() const;
};

MemberMenuFlags memberMenuFlags(const MemberMenuSubject &subject);

} // namespace mirvane
