#pragma once
#include <QLatin1String>
#include <QList>
#include <QString>
#include <QStringList>

// The permission names the service uses, with the texts that present them.
namespace mirvane {

namespace permission {
inline constexpr QLatin1String Administrator{"Administrator"};
inline constexpr QLatin1String ManageServerSettings{"ManageServerSettings"};
inline constexpr QLatin1String CreateInvites{"CreateInvites"};
inline constexpr QLatin1String ManageInvites{"ManageInvites"};
inline constexpr QLatin1String CreateChannels{"CreateChannels"};
inline constexpr QLatin1String EditChannels{"EditChannels"};
inline constexpr QLatin1String DeleteChannels{"DeleteChannels"};
inline constexpr QLatin1String ManageChannelOrder{"ManageChannelOrder"};
inline constexpr QLatin1String ManageRoles{"ManageRoles"};
inline constexpr QLatin1String KickMembers{"KickMembers"};
inline constexpr QLatin1String MuteMembers{"MuteMembers"};
inline constexpr QLatin1String MoveMembers{"MoveMembers"};
inline constexpr QLatin1String ManageMessages{"ManageMessages"};
inline constexpr QLatin1String AddReactions{"AddReactions"};
inline constexpr QLatin1String ManageReactions{"ManageReactions"};
inline constexpr QLatin1String ManageCustomEmoji{"ManageCustomEmoji"};
inline constexpr QLatin1String UseExternalEmoji{"UseExternalEmoji"};
inline constexpr QLatin1String BanMembers{"BanMembers"};
inline constexpr QLatin1String TimeoutMembers{"TimeoutMembers"};
inline constexpr QLatin1String ViewChannel{"ViewChannel"};
inline constexpr QLatin1String SendMessages{"SendMessages"};
inline constexpr QLatin1String ReadMessageHistory{"ReadMessageHistory"};
inline constexpr QLatin1String Connect{"Connect"};
inline constexpr QLatin1String Speak{"Speak"};
inline constexpr QLatin1String Stream{"Stream"};
} // namespace permission

struct PermissionInfo {
    QString name;
    QString labelKey;       // serverPermissions.<stem>.label
    QString descriptionKey; // serverPermissions.<stem>.description
};

// Every permission, in the order editors list them.
const QList<PermissionInfo> &permissionCatalogue();
// The catalogue entry of a name; null for a name the client does not know.
const PermissionInfo *findPermission(const QString &name);

// One group of the role and rule editors.
struct PermissionGroup {
    QString id; // server, invites, moderation, reactions, channel
    QString titleKey;
    QString bodyKey;
    QStringList names;
};

// The five groups, in the order the editors show them; together they hold every permission once.
const QList<PermissionGroup> &permissionGroups();

} // namespace mirvane
