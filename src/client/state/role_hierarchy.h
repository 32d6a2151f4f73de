#pragma once
#include "client/i18n/language.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// The role hierarchy of a server and the rules that gate role management and moderation.
// `userId` is the signed-in user, `actor` the signed-in user's member record in the server
// and `target` the member acted upon; an empty object stands for a missing record.
// Role ids in a member's `roleIds` that name no role of the list are ignored.
namespace mirvane {

// Whether role a ranks before role b: higher `position` first, equal positions by name (compareText).
bool roleRanksBefore(const QJsonObject &a, const QJsonObject &b);
// Roles by roleRanksBefore; roles that rank equal keep their order.
QList<QJsonObject> sortRolesByHierarchy(const QList<QJsonObject> &roles);

// The member's most senior role that exists and is not the server's default role.
std::optional<QJsonObject> highestRole(const QJsonObject &member, const QList<QJsonObject> &roles);
// The position of highestRole, 0 when there is none.
int highestRolePosition(const QJsonObject &member, const QList<QJsonObject> &roles);
// Like highestRole, only among roles shown separately in the member list.
std::optional<QJsonObject> hoistedRole(const QJsonObject &member, const QList<QJsonObject> &roles);
// The colour of the member's most senior non-default role that has one; none when no role has one.
std::optional<QString> memberColor(const QJsonObject &member, const QList<QJsonObject> &roles);

// The four answers above for many members of one server: the roles are read once
// instead of on every question (the members panel asks for every row).
class RoleRanking {
public:
    explicit RoleRanking(const QList<QJsonObject> &roles);

    std::optional<QJsonObject> highestRole(const QJsonObject &member) const;
    int highestRolePosition(const QJsonObject &member) const;
    std::optional<QJsonObject> hoistedRole(const QJsonObject &member) const;
    std::optional<QString> memberColor(const QJsonObject &member) const;

private:
    struct Ranked {
        QJsonObject role;
        int position = 0;
        QString name;
        bool hoisted = false;
        QString colour;
    };
    bool ranksBefore(qsizetype a, qsizetype b) const;
    // Index into m_ranked of the member's most senior role that passes keep, -1 when none.
    template <typename Keep>
    qsizetype best(const QJsonObject &member, Keep keep) const;

    i18n::Language m_language;
    QList<Ranked> m_ranked;           // the non-default roles, in the order of the list
    QHash<QString, qsizetype> m_byId; // role id -> index into m_ranked
};

bool canManageAnyRoles(const QJsonObject &server, const QString &userId, const QJsonObject &actor,
                       const QList<QJsonObject> &roles);
bool canAssignRole(const QJsonObject &server, const QString &userId, const QJsonObject &actor,
                   const QJsonObject &role, const QList<QJsonObject> &roles);
// The non-default roles the user may assign, in hierarchy order.
QList<QJsonObject> assignableRoles(const QJsonObject &server, const QString &userId, const QJsonObject &actor,
                                   const QList<QJsonObject> &roles);
bool canManageMemberRoles(const QJsonObject &server, const QString &userId, const QJsonObject &actor,
                          const QJsonObject &target, const QList<QJsonObject> &roles);

// Moderation by permission name: never oneself, never the owner, and only on members
// whose highest role is strictly below the actor's (the owner only skips the last two).
bool canModerateMember(const QJsonObject &server, const QString &userId, const QJsonObject &actor,
                       const QJsonObject &target, const QList<QJsonObject> &roles, const QString &name);
bool canKickMember(const QJsonObject &server, const QString &userId, const QJsonObject &actor,
                   const QJsonObject &target, const QList<QJsonObject> &roles);
bool canMuteMember(const QJsonObject &server, const QString &userId, const QJsonObject &actor,
                   const QJsonObject &target, const QList<QJsonObject> &roles);
bool canBanMember(const QJsonObject &server, const QString &userId, const QJsonObject &actor,
                  const QJsonObject &target, const QList<QJsonObject> &roles);
bool canTimeoutMember(const QJsonObject &server, const QString &userId, const QJsonObject &actor,
                      const QJsonObject &target, const QList<QJsonObject> &roles);
// Moving oneself needs only MoveMembers; moving others follows the moderation rule.
bool canMoveMember(const QJsonObject &server, const QString &userId, const QJsonObject &actor,
                   const QJsonObject &target, const QList<QJsonObject> &roles);

} // namespace mirvane
