#pragma once
#include "client/api/api_types.h"
#include "client/members/member_menu_flags.h"
#include "client/members/member_rows.h"

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QVariantMap>
#include <functional>

#include <QCoroTask>

namespace mirvane {

class AuthStore;
class FriendsStore;
class HubStatusStore;
class PresencePreferenceStore;
class RestTransport;
class SettingsStore;
class ToastStore;
class WorkspaceStore;

struct MembersPanelDependencies {
    RestTransport &rest;
    WorkspaceStore &workspace;
    AuthStore &auth;
    SettingsStore &settings;
    FriendsStore &friends;
    HubStatusStore &hubStatus;
    PresencePreferenceStore &presence;
    ToastStore &toasts;
    // The workspace page's actions; invite and block report their own failures.
    std::function<void(QString serverId)> loadMoreMembers;
    std::function<QCoro::Task<void>(QString serverId)> refreshServer;
    std::function<void(QString userId)> openDirectMessage;
    std::function<QCoro::Task<bool>(QString serverId, QString userId)> inviteToServer;
    std::function<QCoro::Task<bool>(QString userId, bool blocked)> setBlocked;
    // Servers the member could be invited to, each {id, name, memberCount}, by name.
    std::function<QVariantList(QString userId)> inviteTargets;
    // The clock (tests set it).
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
};

// The open server's members panel: the rendered rows grouped by hoisted role and presence,
// the render limit and directory paging, and the member context menu with its moderation
// dialogs. Views reach it as "MembersPanel".
class MembersPanel : public QObject {
    Q_OBJECT
    Q_PROPERTY(mirvane::RecordListModel *rows READ rows CONSTANT)
    // Group key -> title (with the group's size once every page arrived).
    Q_PROPERTY(QVariantMap groupTitles READ groupTitles NOTIFY groupTitlesChanged)
    Q_PROPERTY(int renderLimit READ renderLimit NOTIFY renderLimitChanged)
    Q_PROPERTY(int memberCount READ memberCount NOTIFY renderLimitChanged)
    // The end button: "" (hidden), "loading", "render" or "fetch".
    Q_PROPERTY(QString endButton READ endButton NOTIFY endButtonChanged)

    // The open context menu: its member (empty: closed), record, flags and progress marks.
    Q_PROPERTY(QString menuUserId READ menuUserId NOTIFY menuChanged)
    // Which surface opened it: "members" (a member row) or "author" (a message's author).
    Q_PROPERTY(QString menuSurface READ menuSurface NOTIFY menuChanged)
    Q_PROPERTY(QVariantMap menuMember READ menuMemberForQml NOTIFY menuChanged)
    Q_PROPERTY(QVariantMap menuFlags READ menuFlags NOTIFY menuChanged)
    Q_PROPERTY(QVariantList menuRoles READ menuRoles NOTIFY menuChanged)
    Q_PROPERTY(QVariantList menuInviteTargets READ menuInviteTargets NOTIFY menuChanged)
    Q_PROPERTY(bool menuTimedOut READ menuTimedOut NOTIFY menuChanged)
    Q_PROPERTY(bool menuBlocked READ menuBlocked NOTIFY menuChanged)
    Q_PROPERTY(bool menuLocallyMuted READ menuLocallyMuted NOTIFY menuChanged)
    Q_PROPERTY(double menuVolume READ menuVolume NOTIFY menuChanged)
    Q_PROPERTY(QString savingRoleId READ savingRoleId NOTIFY progressChanged)
    Q_PROPERTY(bool muteSaving READ muteSaving NOTIFY progressChanged)
    Q_PROPERTY(bool inviteSending READ inviteSending NOTIFY progressChanged)
    Q_PROPERTY(QString blockingUserId READ blockingUserId NOTIFY progressChanged)

    // The open moderation dialog: "", "kick", "timeout" or "ban", its member and busy flag.
    Q_PROPERTY(QString dialogKind READ dialogKind NOTIFY dialogChanged)
    Q_PROPERTY(QVariantMap dialogMember READ dialogMemberForQml NOTIFY dialogChanged)
    Q_PROPERTY(bool dialogBusy READ dialogBusy NOTIFY dialogChanged)
    Q_PROPERTY(QString timeoutPreset READ timeoutPreset WRITE setTimeoutPreset NOTIFY dialogChanged)
    Q_PROPERTY(QString customEnd READ customEnd WRITE setCustomEnd NOTIFY dialogChanged)
    // A key shown inline in the timeout dialog, or empty.
    Q_PROPERTY(QString dialogErrorKey READ dialogErrorKey NOTIFY dialogChanged)
    // The presets in order, each {value, labelKey}.
    Q_PROPERTY(QVariantList timeoutPresets READ timeoutPresets CONSTANT)
public:
    explicit MembersPanel(MembersPanelDependencies dependencies, QObject *parent = nullptr);

    RecordListModel *rows() { return &m_rows; }
    const QList<QJsonObject> &rowRecords() const { return m_rows.records(); }
    QVariantMap groupTitles() const { return m_groupTitles; }
    int renderLimit() const { return m_renderLimit; }
    int memberCount() const { return int(m_directory.size()); }
    QString endButton() const;

    QString menuUserId() const { return m_menuUserId; }
    QString menuSurface() const { return m_menuSurface; }
    QJsonObject menuMember() const { return m_menuMember; }
    QVariantMap menuMemberForQml() const { return m_menuMember.toVariantMap(); }
    QVariantMap menuFlags() const { return m_menuFlags.toMap(); }
    QVariantList menuRoles() const;
    QVariantList menuInviteTargets() const;
    bool menuTimedOut() const;
    bool menuBlocked() const;
    bool menuLocallyMuted() const;
    double menuVolume() const;
    QString savingRoleId() const { return m_savingRoleId; }
    bool muteSaving() const { return m_muteSaving; }
    bool inviteSending() const { return m_inviteSending; }
    QString blockingUserId() const { return m_blockingUserId; }

    QString dialogKind() const { return m_dialogKind; }
    QJsonObject dialogMember() const { return m_dialogMember; }
    QVariantMap dialogMemberForQml() const { return m_dialogMember.toVariantMap(); }
    bool dialogBusy() const { return m_dialogBusy; }
    QString timeoutPreset() const { return m_timeoutPreset; }
    void setTimeoutPreset(const QString &preset);
    QString customEnd() const { return m_customEnd; }
    void setCustomEnd(const QString &text);
    QString dialogErrorKey() const { return m_dialogErrorKey; }
    QVariantList timeoutPresets() const;

    // Paging: the view reports its geometry after scrolling and after each render.
    Q_INVOKABLE void scrolled(qreal contentY, qreal viewHeight, qreal contentHeight);
    Q_INVOKABLE void rendered(qreal contentHeight, qreal viewHeight);
    // The end button and near-bottom step: render more, else fetch the next page.
    Q_INVOKABLE void showMore();

    // The context menu; false (and nothing opens) when no item is allowed.
    Q_INVOKABLE bool openMenu(const QString &userId);
    // The message author menu: the same items for a message's author, who need not be a
    // member (then only messaging, blocking, inviting and local audio remain).
    Q_INVOKABLE bool openAuthorMenu(const QString &userId, const QString &authorName);
    Q_INVOKABLE void closeMenu();
    Q_INVOKABLE void toggleRole(const QString &roleId);
    Q_INVOKABLE void toggleServerMute();
    Q_INVOKABLE void clearTimeout();
    Q_INVOKABLE void message();
    Q_INVOKABLE void toggleBlock();
    Q_INVOKABLE void invite(const QString &serverId);
    Q_INVOKABLE void setLocallyMuted(bool muted);
    Q_INVOKABLE void setVolume(double volume);
    // Placement at the pointer inside the window, and which side submenus open on.
    Q_INVOKABLE QPointF menuPosition(QPointF pointer, QSizeF window) const;
    Q_INVOKABLE bool submenuLeft(qreal menuX, qreal windowWidth) const;
    // The author menu's placement uses its measured size.
    Q_INVOKABLE QPointF menuPositionFor(QPointF pointer, QSizeF window, QSizeF menu) const;

    // Dialogs ("kick", "timeout", "ban"); opening one closes the menu.
    Q_INVOKABLE void openDialog(const QString &kind);
    Q_INVOKABLE void cancelDialog();
    Q_INVOKABLE void confirmKick();
    Q_INVOKABLE void applyTimeout(const QString &reason);
    Q_INVOKABLE void confirmBan(const QString &reason);

    // Builds the rows now (tests and benchmarks; the panel otherwise rebuilds once per turn).
    void rebuildNow();

signals:
    void groupTitlesChanged();
    void renderLimitChanged();
    void endButtonChanged();
    void menuChanged();
    void progressChanged();
    void dialogChanged();

private:
    void followStores();
    void scheduleRebuild();
    QString selfUserId() const;
    QString serverId() const;
    QJsonObject serverRecord() const;
    QJsonObject memberOf(const QString &userId) const;
    MemberMenuFlags flagsFor(const QJsonObject &member, const QString &userId) const;
    bool showMenu(const QString &userId, const QJsonObject &member, const MemberMenuFlags &flags, const QString &surface,
                  bool isMember);
    void followOpenMenuAndDialog();
    void setRenderLimit(int limit);
    void setDialog(const QString &kind, const QJsonObject &member);
    void setDialogBusy(bool busy);
    void setDialogError(const QString &key);
    void failed(const ApiOutcome &outcome, const QString &fallbackKey);

    QCoro::Task<void> sendRoles(QString serverId, QString userId, QString roleId, QStringList before,
                                QStringList after);
    QCoro::Task<void> sendMute(QString serverId, QString userId, bool before);
    QCoro::Task<void> sendTimeoutClear(QString serverId, QString userId);
    QCoro::Task<void> sendInvite(QString targetServerId, QString userId);
    QCoro::Task<void> sendBlock(QString userId, bool blocked);
    // The dialog's request: kick, timeout or ban.
    QCoro::Task<void> runDialog(QString kind, QString serverId, QString userId, QString reason);

    MembersPanelDependencies m_deps;
    MemberRowsModel m_rows;
    MemberRowCache m_rowCache;
    // The grouping of the last directory and roles: paging alone does not sort again.
    struct Grouping {
        QList<QJsonObject> directory;
        QList<QJsonObject> roles;
        int language = -1;
        QList<MemberListGroup> groups;
    } m_grouping;
    QVariantMap m_groupTitles;
    QList<QJsonObject> m_directory;
    QString m_serverId;
    int m_renderLimit = 0;
    QString m_endButton;
    bool m_rebuildScheduled = false;

    QString m_menuUserId;
    QString m_menuSurface;
    bool m_menuOnMember = false;
    QJsonObject m_menuMember;
    MemberMenuFlags m_menuFlags;
    QString m_savingRoleId;
    bool m_muteSaving = false;
    bool m_inviteSending = false;
    QString m_blockingUserId;

    QString m_dialogKind;
    QJsonObject m_dialogMember;
    bool m_dialogBusy = false;
    QString m_timeoutPreset;
    QString m_customEnd;
    QString m_dialogErrorKey;
};

} // namespace mirvane
