// The panel's rows and paging: it follows the stores and rebuilds once per event turn.
#include "client/members/members_panel.h"

#include "client/api/json_read.h"
#include "client/i18n/formatting.h"
#include "client/i18n/language.h"
#include "client/i18n/translate.h"
#include "client/members/member_paging.h"
#include "client/members/timeout_choice.h"
#include "client/sidebar/menu_placement.h"
#include "client/state/auth_store.h"
#include "client/state/friends_store.h"
#include "client/state/hub_status_store.h"
#include "client/state/permission_rules.h"
#include "client/state/presence_preference_store.h"
#include "client/state/role_hierarchy.h"
#include "client/state/settings_store.h"
#include "client/state/workspace_store.h"

#include <QJsonArray>
#include <QTimer>

namespace mirvane {

namespace {
// Separator placed between a group's title and its member count once the whole directory has
// arrived, giving a title, the dash, then a formatted number such as 12.
const QString emDash = QStringLiteral(" \u2014 ");
// Size of the member menu as placed by menuPosition, and of its submenus for submenuLeft;
// menuPositionFor takes a measured size and shares only the margin.
constexpr qreal menuWidth = 196, menuHeight = 520, submenuWidth = 260, menuMargin = 12;

// Turns the paging button into the string the endButton property exposes; Hidden leaves the switch
// and yields an empty string, which views read as no button.
QString endButtonName(memberPaging::Button button)
{
    switch (button) {
    case memberPaging::Button::Loading:
        return QStringLiteral("loading");
    case memberPaging::Button::Render:
        return QStringLiteral("render");
    case memberPaging::Button::Fetch:
        return QStringLiteral("fetch");
    case memberPaging::Button::Hidden:
        break;
    }
    return {};
}
} // namespace

// Subscribes first, then builds once directly, so rows, titles and the end button exist before the
// first event turn instead of waiting for a scheduled rebuild.
MembersPanel::MembersPanel(MembersPanelDependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies))
{
    followStores();
    rebuildNow();
}

void MembersPanel::followStores()
{
    // Every store change that can alter rows, titles or paging goes through scheduleRebuild, so a
    // burst of signals within one turn costs a single rebuild.
    const auto rebuild = [this] { scheduleRebuild(); };
    WorkspaceStore *workspace = &m_deps.workspace;
    for (auto signal : {&WorkspaceStore::serversChanged, &WorkspaceStore::activeServerIdChanged,
                        &WorkspaceStore::memberDirectoryChanged, &WorkspaceStore::memberDirectoryStateChanged,
                        &WorkspaceStore::membersChanged, &WorkspaceStore::rolesChanged})
        connect(workspace, signal, this, rebuild);
    connect(&m_deps.settings, &SettingsStore::localMutedUsersByServerChanged, this, rebuild);
    // Volume and block changes touch only what the menu reads (menuVolume, menuBlocked), not any
    // row, so they re-notify the menu without rebuilding.
    connect(&m_deps.settings, &SettingsStore::memberVolumesByServerChanged, this, &MembersPanel::menuChanged);
    connect(&m_deps.friends, &FriendsStore::blockedUsersChanged, this, &MembersPanel::menuChanged);
    connect(&m_deps.auth, &AuthStore::userChanged, this, rebuild);
    connect(&m_deps.hubStatus, &HubStatusStore::statusChanged, this, rebuild);
    connect(&m_deps.presence, &PresencePreferenceStore::preferenceChanged, this, rebuild);
    // A locale change rebuilds because group titles are translated and the grouping cache is keyed
    // on the current language.
    connect(&m_deps.settings, &SettingsStore::localePreferenceChanged, this, rebuild);
}

void MembersPanel::scheduleRebuild()
{
    // The flag stays set until rebuildNow clears it, so further requests in the same turn return
    // here.
    if (m_rebuildScheduled)
        return;
    m_rebuildScheduled = true;
    QTimer::singleShot(0, this, [this] {
        // A direct rebuildNow in between (from showMore or a test) has already cleared the flag,
        // and then this queued call does nothing.
        if (m_rebuildScheduled)
            rebuildNow();
    });
}

QString MembersPanel::selfUserId() const
{
    const auto &user = m_deps.auth.user();
    // Empty when nobody is signed in, so no row counts as the user's own.
    return user ? recordId(*user) : QString();
}

QString MembersPanel::serverId() const { return m_serverId; }

QJsonObject MembersPanel::serverRecord() const
{
    // Linear search over the server list; an id that is not listed yields an empty object.
    for (const QJsonObject &server : m_deps.workspace.servers())
        if (recordId(server) == m_serverId)
            return server;
    return {};
}

QJsonObject MembersPanel::memberOf(const QString &userId) const
{
    // The workspace's member records for this server are searched before the paged directory; an
    // empty result is read by callers as no longer a member.
    for (const QJsonObject &member : m_deps.workspace.members().value(m_serverId))
        if (json::text(member, u"userId") == userId)
            return member;
    for (const QJsonObject &member : m_directory)
        if (json::text(member, u"userId") == userId)
            return member;
    return {};
}

void MembersPanel::rebuildNow()
{
    m_rebuildScheduled = false;
    const WorkspaceStore &workspace = m_deps.workspace;
    QString active;
    // The active id is taken only if that server is listed, so a stale active id leaves the panel
    // on an empty server id.
    for (const QJsonObject &server : workspace.servers())
        if (recordId(server) == workspace.activeServerId())
            active = recordId(server);
    // The first build from an empty id onto a listed server also counts as a switch and so gets
    // the opening limit.
    const bool switched = active != m_serverId;
    m_serverId = active;
    m_directory = workspace.memberDirectory().value(m_serverId);
    const int count = int(m_directory.size());
    const MemberDirectoryState state = workspace.memberDirectoryStateOf(m_serverId);

    // The limit restarts whenever another server opens.
    setRenderLimit(switched ? memberPaging::openingLimit(count) : memberPaging::followLimit(m_renderLimit, count));
    // The menu and any idle dialog belong to the previous server's members; a busy dialog stays so
    // its pending request can still close it.
    if (switched) {
        closeMenu();
        if (!m_dialogBusy)
            setDialog({}, {});
    }

    const QList<QJsonObject> roles = workspace.roles().value(m_serverId);
    const int language = int(i18n::currentLanguage());
    // Regrouping is skipped while directory, roles and language are equal, so a render-limit
    // change alone reuses the sorted groups.
    if (m_grouping.directory != m_directory || m_grouping.roles != roles || m_grouping.language != language)
        m_grouping = {m_directory, roles, language, groupMembersForList(m_directory, roles)};
    const QList<MemberListGroup> &groups = m_grouping.groups;
    // Counts are shown only when there is no next cursor and no load in progress; before that they
    // would count only the pages fetched so far.
    const bool complete = !state.nextCursor && !state.loading;
    QVariantMap titles;
    for (const MemberListGroup &group : groups) {
        // Groups carrying a title key are translated on every rebuild; the others keep their
        // literal title.
        QString title = group.titleKey.isEmpty() ? group.title : i18n::translate(group.titleKey);
        if (complete)
            title += emDash + i18n::formatNumber(double(group.members.size()));
        titles.insert(group.key, title);
    }
    // Emits only when a title actually changed, for example when the last page arrives and counts
    // are appended.
    if (titles != m_groupTitles) {
        m_groupTitles = titles;
        emit groupTitlesChanged();
    }

    MemberRowInputs in;
    // Only the first m_renderLimit members across the groups become rows; the cache returns the
    // same record objects for members that did not change.
    in.groups = memberPaging::cutGroups(groups, m_renderLimit);
    in.roles = roles;
    in.selfUserId = selfUserId();
    const QString hub = m_deps.hubStatus.status();
    // The user's own row shows offline while the hub is disconnected or in error, whatever
    // presence they chose.
    in.selfPresence = hub == QLatin1String(hub_status::disconnected) || hub == QLatin1String(hub_status::error)
                          ? QStringLiteral("offline")
                          : m_deps.presence.preference();
    // Local mutes are stored per server as an array of ids; a server with no entry gives an empty
    // array and no mutes.
    for (const QJsonValue &id : m_deps.settings.localMutedUsersByServer().value(m_serverId).toArray())
        in.localMutedUserIds.insert(id.toString());
    m_rows.setRecords(m_rowCache.rows(in));

    // Recomputed on every rebuild because the limit, the directory size, the cursor and the
    // loading flag can each change it.
    const QString button = endButtonName(memberPaging::endButton(m_renderLimit, count, bool(state.nextCursor), state.loading));
    if (button != m_endButton) {
        m_endButton = button;
        emit endButtonChanged();
    }
    // Runs after the new directory is in place, so the menu and dialog compare against current
    // member records.
    followOpenMenuAndDialog();
}

QString MembersPanel::endButton() const { return m_endButton; }

void MembersPanel::setRenderLimit(int limit)
{
    // A single signal covers both renderLimit and memberCount, since both properties notify
    // through renderLimitChanged.
    if (limit == m_renderLimit)
        return;
    m_renderLimit = limit;
    emit renderLimitChanged();
}

void MembersPanel::showMore()
{
    const MemberDirectoryState state = m_deps.workspace.memberDirectoryStateOf(m_serverId);
    const int count = int(m_directory.size());
    // Rendering more raises the limit and rebuilds at once, so the view's next rendered report
    // sees the new rows; fetching only asks the page to load, and the arriving page triggers a
    // scheduled rebuild through memberDirectoryChanged.
    switch (memberPaging::nextStep(m_renderLimit, count, bool(state.nextCursor), state.loading)) {
    case memberPaging::Step::RenderMore:
        setRenderLimit(memberPaging::renderMore(m_renderLimit, count));
        rebuildNow();
        break;
    case memberPaging::Step::FetchMore:
        // Without a loader callback the fetch step does nothing.
        if (m_deps.loadMoreMembers)
            m_deps.loadMoreMembers(m_serverId);
        break;
    case memberPaging::Step::None:
        break;
    }
}

void MembersPanel::scrolled(qreal contentY, qreal viewHeight, qreal contentHeight)
{
    // Any scroll closes the menu.
    closeMenu();
    // Near the bottom, the same step as the end button runs.
    if (memberPaging::nearBottom(contentY, viewHeight, contentHeight))
        showMore();
}

void MembersPanel::rendered(qreal contentHeight, qreal viewHeight)
{
    // A list shorter than its view keeps growing: each step rebuilds, the view reports again, and
    // this repeats until the content scrolls or paging has nothing left.
    if (memberPaging::fitsView(contentHeight, viewHeight))
        showMore();
}

// ---- the context menu ----

MemberMenuFlags MembersPanel::flagsFor(const QJsonObject &member, const QString &userId) const
{
    // The flags are computed from the server record, the user's own member record as actor, the
    // target, the roles and how many servers the target could be invited to; with no inviteTargets
    // callback that count is zero.
    const bool author = m_menuSurface == u"author";
    MemberMenuSubject subject;
    subject.server = serverRecord();
    subject.selfUserId = selfUserId();
    subject.actor = memberOf(subject.selfUserId);
    subject.target = member;
    subject.targetUserId = userId;
    subject.roles = m_deps.workspace.roles().value(m_serverId);
    subject.targetIsBot = json::boolean(member, u"isBot");
    subject.inviteTargetCount = m_deps.inviteTargets ? int(m_deps.inviteTargets(userId).size()) : 0;
    subject.authorMenu = author;
    // In an author menu on a non-member, the record built from the message is cleared as the
    // target, so flags are computed as for someone without membership.
    if (author && !m_menuOnMember)
        subject.target = {};
    return memberMenuFlags(subject);
}

bool MembersPanel::openMenu(const QString &userId)
{
    const QJsonObject member = memberOf(userId);
    m_menuSurface = QStringLiteral("members");
    m_menuOnMember = !member.isEmpty();
    // An unknown user gets empty flags, so showMenu closes the menu and returns false.
    const MemberMenuFlags flags = member.isEmpty() ? MemberMenuFlags{} : flagsFor(member, userId);
    return showMenu(userId, member, flags, m_menuSurface, true);
}

bool MembersPanel::openAuthorMenu(const QString &userId, const QString &authorName)
{
    // The author menu needs both a user and an open server; otherwise any open menu closes.
    if (userId.isEmpty() || m_serverId.isEmpty()) {
        closeMenu();
        return false;
    }
    QJsonObject member = memberOf(userId);
    const bool isMember = !member.isEmpty();
    // An author who is no member is named by the message.
    if (!isMember)
        member = {{QStringLiteral("userId"), userId}, {QStringLiteral("displayName"), authorName}};
    m_menuSurface = QStringLiteral("author");
    m_menuOnMember = isMember;
    return showMenu(userId, member, flagsFor(member, userId), m_menuSurface, isMember);
}

bool MembersPanel::showMenu(const QString &userId, const QJsonObject &member, const MemberMenuFlags &flags,
                            const QString &surface, bool isMember)
{
    // A menu with no allowed item is never shown; false tells the view nothing opened.
    if (!flags.any()) {
        closeMenu();
        return false;
    }
    // All menu state is stored before the single menuChanged, so readers never see a mix of old
    // and new fields.
    m_menuUserId = userId;
    m_menuSurface = surface;
    m_menuOnMember = isMember;
    m_menuMember = member;
    m_menuFlags = flags;
    emit menuChanged();
    return true;
}

void MembersPanel::closeMenu()
{
    // Already closed: the surface and member mark that openMenu may have set before failing are
    // still cleared, but no signal is sent since nothing visible changed.
    if (m_menuUserId.isEmpty()) {
        m_menuSurface.clear();
        m_menuOnMember = false;
        return;
    }
    m_menuUserId.clear();
    m_menuSurface.clear();
    m_menuOnMember = false;
    m_menuMember = {};
    m_menuFlags = {};
    emit menuChanged();
}

// The open menu follows its member's record; a member who left closes it, and closes a
// dialog that is not busy.
void MembersPanel::followOpenMenuAndDialog()
{
    // An author menu on someone who never was a member has no record to follow.
    if (!m_menuUserId.isEmpty() && m_menuOnMember) {
        // A member missing from both the members and the directory has left, so the menu closes.
        const QJsonObject member = memberOf(m_menuUserId);
        if (member.isEmpty()) {
            closeMenu();
        } else if (member != m_menuMember) {
            m_menuMember = member;
            m_menuFlags = flagsFor(member, m_menuUserId);
            emit menuChanged();
        }
    }
    if (!m_dialogKind.isEmpty()) {
        const QString userId = json::text(m_dialogMember, u"userId");
        const QJsonObject member = memberOf(userId);
        // A busy dialog survives its member's departure so the pending request can finish and
        // close it itself.
        if (member.isEmpty() && !m_dialogBusy)
            setDialog({}, {});
        else if (!member.isEmpty() && member != m_dialogMember) {
            m_dialogMember = member;
            emit dialogChanged();
        }
    }
}

QVariantList MembersPanel::menuRoles() const
{
    // Roles are listed only while a menu is open and role management is allowed.
    if (m_menuUserId.isEmpty() || !m_menuFlags.manageRoles)
        return {};
    const QString self = selfUserId();
    const QList<QJsonObject> roles = m_deps.workspace.roles().value(m_serverId);
    const QStringList held = json::texts(m_menuMember, u"roleIds");
    QVariantList entries;
    // Only roles the user's own member may assign appear, each marked as held when the target's
    // roleIds contain it; a role without a colour shows a fixed grey.
    for (const QJsonObject &role : assignableRoles(serverRecord(), self, memberOf(self), roles)) {
        const QString id = recordId(role);
        const QString colour = json::text(role, u"colorHex");
        entries << QVariantMap{{QStringLiteral("id"), id},
                               {QStringLiteral("name"), json::text(role, u"name")},
                               {QStringLiteral("color"), colour.isEmpty() ? QStringLiteral("#5c6578") : colour},
                               {QStringLiteral("held"), held.contains(id)}};
    }
    return entries;
}

QVariantList MembersPanel::menuInviteTargets() const
{
    if (m_menuUserId.isEmpty() || !m_menuFlags.invite || !m_deps.inviteTargets)
        return {};
    // The list is whatever the callback returns for the menu's user.
    return m_deps.inviteTargets(m_menuUserId);
}

bool MembersPanel::menuTimedOut() const
{
    // A missing or unparsable end reads as not timed out; otherwise the end must lie after the
    // injected clock.
    const auto until = i18n::parseDateValue(json::text(m_menuMember, u"timedOutUntil"));
    return until && *until > m_deps.now();
}

bool MembersPanel::menuBlocked() const
{
    // A blocked entry may carry the id as userId or as its record id, so both are compared.
    for (const QJsonObject &user : m_deps.friends.blockedUsers())
        if (json::text(user, u"userId") == m_menuUserId || recordId(user) == m_menuUserId)
            return true;
    return false;
}

bool MembersPanel::menuLocallyMuted() const { return m_deps.settings.isMemberLocallyMuted(m_serverId, m_menuUserId); }

double MembersPanel::menuVolume() const { return m_deps.settings.memberVolume(m_serverId, m_menuUserId); }

QPointF MembersPanel::menuPosition(QPointF pointer, QSizeF window) const
{
    // The fixed menu size is clamped inside the window with the margin kept on every side.
    return clampMenuPosition(pointer, window, QSizeF(menuWidth, menuHeight), menuMargin);
}

QPointF MembersPanel::menuPositionFor(QPointF pointer, QSizeF window, QSizeF menu) const
{
    return clampMenuPosition(pointer, window, menu, menuMargin);
}

bool MembersPanel::submenuLeft(qreal menuX, qreal windowWidth) const
{
    // Decided from the menu's x position, both widths and the window width, keeping the same
    // margin.
    return submenuOpensLeft(menuX, menuWidth, submenuWidth, windowWidth, menuMargin);
}

QVariantList MembersPanel::timeoutPresets() const
{
    QVariantList presets;
    // Each preset pairs its value with the key of its label, in the order timeoutChoice gives
    // them.
    for (const QString &value : timeoutChoice::presets())
        presets << QVariantMap{{QStringLiteral("value"), value}, {QStringLiteral("labelKey"), timeoutChoice::presetLabelKey(value)}};
    return presets;
}

} // namespace mirvane
