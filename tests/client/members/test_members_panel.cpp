// The members panel against the real stores with a recording transport: paging through
// the directory, group counts, the context menu for oneself, optimistic changes and
// their rollback, and menus and dialogs of members who leave.
#include "client/api/recording_transport.h"

#include "client/api/json_read.h"
#include "client/i18n/language.h"
#include "client/members/members_panel.h"
#include "client/session/key_value_storage.h"
#include "client/session/session_tokens.h"
#include "client/state/auth_store.h"
#include "client/state/friends_store.h"
#include "client/state/hub_status_store.h"
#include "client/state/presence_preference_store.h"
#include "client/state/settings_store.h"
#include "client/state/toast_store.h"
#include "client/state/workspace_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace mirvane;

namespace {

// Builds a directory record. displayName is the id in upper case, which is why toasts show "OTHER"
// for "other"; timedOutUntil starts as null.
QJsonObject member(const QString &id, const QString &status = QStringLiteral("online"), QStringList roles = {})
{
    return {{"userId", id},     {"username", id},       {"displayName", id.toUpper()},
            {"status", status}, {"isMuted", false},     {"roleIds", QJsonArray::fromStringList(roles)},
            {"isBot", false},   {"timedOutUntil", QJsonValue()}};
}

// Builds members m0000 up to the count, zero-padded to four digits; odd indices are online and
// even ones offline. For example, page(0, 120, "c2") gives m0000–m0119 (60 online) and cursor
// "c2". An empty next yields a null cursor, which marks the last page.
QJsonObject page(int from, int count, const QString &next = {})
{
    QJsonArray members;
    for (int i = from; i < from + count; ++i)
        members.append(member(QStringLiteral("m%1").arg(i, 4, 10, QLatin1Char('0')), i % 2 ? "online" : "offline"));
    return {{"members", members}, {"nextCursor", next.isEmpty() ? QJsonValue() : QJsonValue(next)}};
}

// Builds a failed reply with the given status and a fixed error code body.
ApiReply failure(int status) { return ApiReply::failure(ApiError::fromReply(status, R"({"code":"nope"})")); }

// One panel on real stores, with requests answered by a recording transport. The signed-in user
// "me" does not own server s1, so its rights come only from the permissions passed in. r0 is the
// system default role; mod (position 5) and crew (position 2, with a colour) are shown separately.
struct World {
    testing::RecordingTransport rest;
    MemoryKeyValueStorage secrets, storage, perRun;
    SessionTokens tokens{secrets, storage, perRun, QStringLiteral("http://127.0.0.1:9/api")};
    AuthStore auth{tokens, storage};
    WorkspaceStore workspace;
    SettingsStore settings{nullptr};
    FriendsStore friends;
    HubStatusStore hubStatus;
    PresencePreferenceStore presence{&storage};
    ToastStore toasts;
    // Load-more, refresh and message callbacks append here, so tests can check both which
    // callbacks ran and in what order.
    QStringList log; // page loads and refreshes, in order
    // Fixed when the World is built and given to the panel as its clock, so timeout-end checks do
    // not depend on wall time.
    QDateTime now = QDateTime::currentDateTimeUtc();
    MembersPanel panel{MembersPanelDependencies{
        rest, workspace, auth, settings, friends, hubStatus, presence, toasts,
        [this](QString serverId) { log << QStringLiteral("load more ") + serverId; },
        [this](QString serverId) -> QCoro::Task<void> {
            log << QStringLiteral("refresh ") + serverId;
            co_return;
        },
        [this](QString userId) { log << QStringLiteral("message ") + userId; },
        [](QString, QString) -> QCoro::Task<bool> { co_return true; },
        [](QString, bool) -> QCoro::Task<bool> { co_return true; },
        [](QString) { return QVariantList{}; },
        [this] { return now; }}};

    // i18n reads this settings store set to "en", which is why the toast texts below compare
    // against English.
    explicit World(const QStringList &permissions = {})
    {
        i18n::useSettingsStore(&settings);
        settings.setLocalePreference(QStringLiteral("en"));
        auth.setAuth(QJsonObject{{"id", "me"}, {"username", "me"}, {"displayName", "Me"}}, "access", "refresh");
        workspace.setServers({QJsonObject{{"id", "s1"}, {"name", "Studio"}, {"ownerId", "boss"},
                                          {"currentUserPermissions", QJsonArray::fromStringList(permissions)}}});
        workspace.setRoles("s1", {QJsonObject{{"id", "r0"}, {"name", "everyone"}, {"position", 0}, {"isSystemDefault", true}},
                                  QJsonObject{{"id", "mod"}, {"name", "Mods"}, {"position", 5}, {"displaySeparately", true}},
                                  QJsonObject{{"id", "crew"}, {"name", "Crew"}, {"position", 2}, {"colorHex", "#E67E22"},
                                              {"displaySeparately", true}}});
        workspace.setActiveServer("s1");
    }
    // Unbinds i18n so that no later code reads this World's settings store after it is destroyed.
    ~World() { i18n::useSettingsStore(nullptr); }

    // Writes the same members both as the member list and as one final directory page with no
    // cursor, then rebuilds the panel.
    void setMembers(const QList<QJsonObject> &members)
    {
        workspace.setMembers("s1", members);
        QJsonArray list;
        for (const QJsonObject &m : members)
            list.append(m);
        workspace.setMemberDirectoryPage("s1", QJsonObject{{"members", list}, {"nextCursor", QJsonValue()}});
        panel.rebuildNow();
    }
    // Reads from the directory, where optimistic role changes and their rollbacks appear.
    QStringList roleIdsOf(const QString &userId) const
    {
        for (const QJsonObject &m : workspace.memberDirectory().value("s1"))
            if (json::text(m, u"userId") == userId)
                return json::texts(m, u"roleIds");
        return {};
    }
    QStringList toastTexts() const
    {
        QStringList texts;
        for (const auto &toast : toasts.toasts())
            texts << toast.toMap().value("message").toString();
        return texts;
    }
};

} // namespace

class TestMembersPanel : public QObject {
    Q_OBJECT
private slots:
    // 300 members, first page 120: 120 shown, next page fetched near the bottom, then 80
    // more per step; counts in the titles only once the last page is in.
    void pagesThroughTheDirectory()
    {
        // The total is 300 members: a first page of 120 with cursor c2 and a second page of 180
        // with no cursor.
        World w;
        w.workspace.setMemberDirectoryPage("s1", page(0, 120, "c2"));
        w.panel.rebuildNow();
        QCOMPARE(w.panel.rows()->count(), 120);
        // The end button is "fetch" while a cursor remains, and group titles carry no count until
        // the last page arrives.
        QCOMPARE(w.panel.endButton(), QString("fetch"));
        QCOMPARE(w.panel.groupTitles().value("online").toString(), QString("Online"));

        // The arguments read as a position of 100 plus a view of 500 out of 3000, and that far
        // from the end nothing loads. At 2300 + 500 = 2800, 200 from the end, exactly one
        // load-more is requested.
        w.panel.scrolled(100, 500, 3000); // far from the bottom
        QVERIFY(w.log.isEmpty());
        w.panel.scrolled(2300, 500, 3000);
        QCOMPARE(w.log, QStringList{"load more s1"});

        // While the directory is marked as loading, the end button shows "loading" and showMore
        // requests nothing.
        w.workspace.setMemberDirectoryLoading("s1", true);
        w.panel.rebuildNow();
        QCOMPARE(w.panel.endButton(), QString("loading"));
        w.panel.showMore(); // nothing while a page loads
        QCOMPARE(w.log.size(), 1);

        w.workspace.appendMemberDirectoryPage("s1", page(120, 180));
        w.panel.rebuildNow();
        // The second page adds data but not rows: 120 stay rendered, and the button switches to
        // "render". Odd indices 1–299 give 150 online members in the title.
        QCOMPARE(w.panel.rows()->count(), 120);
        QCOMPARE(w.panel.endButton(), QString("render"));
        QCOMPARE(w.panel.groupTitles().value("online").toString(), QString("Online \u2014 150"));
        // Each showMore renders 80 more: 200, then 280, then capped at 300. After that the end
        // button is empty and no second load happens.
        w.panel.showMore();
        QCOMPARE(w.panel.rows()->count(), 200);
        w.panel.showMore();
        w.panel.showMore();
        QCOMPARE(w.panel.rows()->count(), 300);
        QCOMPARE(w.panel.endButton(), QString());
        QCOMPARE(w.log.size(), 1);

        // Rows carry their group as the section, online before offline.
        const auto rows = w.panel.rowRecords();
        QCOMPARE(json::text(rows.first(), u"section"), QString("online"));
        QCOMPARE(json::text(rows.last(), u"section"), QString("offline"));
    }

    void aListThatFitsFetchesWithoutScrolling()
    {
        World w;
        w.workspace.setMemberDirectoryPage("s1", page(0, 5, "c2"));
        w.panel.rebuildNow();
        // Five rows at 48 each take 240, which is shorter than the 600 view, so the next page is
        // fetched without any scroll.
        w.panel.rendered(5 * 48, 600);
        QCOMPARE(w.log, QStringList{"load more s1"});
    }

    void hoistedRolesGroupFirst()
    {
        World w;
        // Member a is online with crew, so it goes under role:crew with the role's colour. Member
        // c also holds crew but is offline, so it stays under Offline. The Crew title therefore
        // counts 1.
        w.setMembers({member("a", "online", {"crew"}), member("b", "online"), member("c", "offline", {"crew"})});
        const auto rows = w.panel.rowRecords();
        QCOMPARE(json::text(rows[0], u"section"), QString("role:crew"));
        QCOMPARE(json::text(rows[0], u"color"), QString("#E67E22"));
        QCOMPARE(json::text(rows[1], u"section"), QString("online"));
        QCOMPARE(json::text(rows[2], u"section"), QString("offline"));
        QCOMPARE(w.panel.groupTitles().value("role:crew").toString(), QString("Crew \u2014 1"));
    }

    void ownRowFollowsTheHubAndPreference()
    {
        World w;
        // The user's own row shows the preference (dnd) while the hub is connected. After a
        // disconnect it shows offline, although the member record still says online.
        w.presence.setPreference("dnd");
        w.hubStatus.setStatus(hub_status::connected);
        w.setMembers({member("me", "online")});
        QCOMPARE(json::text(w.panel.rowRecords().first(), u"presence"), QString("dnd"));
        w.hubStatus.setStatus(hub_status::disconnected);
        // A change of hub status alone does not rebuild the rows, so the test calls rebuildNow.
        w.panel.rebuildNow();
        QCOMPARE(json::text(w.panel.rowRecords().first(), u"presence"), QString("offline"));
    }

    void nothingAllowedOnOneselfOpensNoMenu()
    {
        World w;
        // Without permissions, no action applies to oneself, so openMenu returns false and leaves
        // no menu. Another member still offers message but not kick.
        w.setMembers({member("me"), member("other")});
        QVERIFY(!w.panel.openMenu("me"));
        QVERIFY(w.panel.menuUserId().isEmpty());
        QVERIFY(w.panel.openMenu("other"));
        const QVariantMap flags = w.panel.menuFlags();
        QVERIFY(flags.value("message").toBool());
        QVERIFY(!flags.value("kick").toBool());
    }

    // The message author menu: the same rules for a member author; an author who is no
    // member still gets message, block and local audio, but no moderation; none for oneself.
    // A member author removed by the hub closes it; a non-member's stays open.
    void authorMenuFollowsTheRules()
    {
        // The user holds mod with kick and ban rights but lacks MuteMembers, so mute stays off for
        // another member.
        World w({"KickMembers", "BanMembers"});
        w.setMembers({member("me", "online", {"mod"}), member("other"), member("ghost")});
        QVERIFY(!w.panel.openAuthorMenu("me", "Me"));
        QVERIFY(w.panel.menuUserId().isEmpty());

        QVERIFY(w.panel.openAuthorMenu("other", "Other"));
        QCOMPARE(w.panel.menuSurface(), QString("author"));
        QVariantMap flags = w.panel.menuFlags();
        QVERIFY(flags.value("kick").toBool() && flags.value("ban").toBool() && flags.value("message").toBool());
        QVERIFY(!flags.value("mute").toBool());

        // A non-member author gets a menu built from the given display name. A member update that
        // still lacks that author leaves the menu open.
        QVERIFY(w.panel.openAuthorMenu("stranger", "Gone User"));
        flags = w.panel.menuFlags();
        QVERIFY(flags.value("message").toBool() && flags.value("block").toBool() && flags.value("localAudio").toBool());
        QVERIFY(!flags.value("kick").toBool() && !flags.value("ban").toBool() && !flags.value("manageRoles").toBool());
        QCOMPARE(w.panel.menuMember().value("displayName").toString(), QString("Gone User"));
        w.setMembers({member("me", "online", {"mod"}), member("other")});
        QCOMPARE(w.panel.menuUserId(), QString("stranger"));

        QVERIFY(w.panel.openAuthorMenu("other", "Other"));
        // A member author removed by an update closes the menu and clears its surface.
        w.setMembers({member("me", "online", {"mod"})});
        QVERIFY(w.panel.menuUserId().isEmpty());
        QVERIFY(w.panel.menuSurface().isEmpty());

        // The members panel's own menu replaces the author's.
        w.setMembers({member("me", "online", {"mod"}), member("other")});
        QVERIFY(w.panel.openAuthorMenu("other", "Other"));
        QVERIFY(w.panel.openMenu("other"));
        QCOMPARE(w.panel.menuSurface(), QString("members"));
    }

    void failedRoleToggleRollsBack()
    {
        World w({"ManageRoles"});
        // ManageRoles is granted. hold keeps the request pending, so the optimistic state can be
        // inspected before the reply arrives.
        w.setMembers({member("me", "online", {"mod"}), member("other", "online", {})});
        w.rest.replies.insert("/servers/s1/members/other/roles", failure(403));
        w.rest.hold = true;
        QVERIFY(w.panel.openMenu("other"));
        // Only crew is offered: mod sits at the user's own position 5, and the system default r0
        // is excluded.
        QCOMPARE(w.panel.menuRoles().size(), 1); // crew, below the user's Mods
        w.panel.toggleRole("crew");
        // Shown at once, in the menu and the store, entries locked while saving.
        QCOMPARE(w.roleIdsOf("other"), QStringList{"crew"});
        QVERIFY(w.panel.menuRoles().first().toMap().value("held").toBool());
        QCOMPARE(w.panel.savingRoleId(), QString("crew"));
        // A second toggle while crew is saving is ignored, so exactly one request is sent,
        // carrying roleIds [crew].
        w.panel.toggleRole("crew");
        QCOMPARE(w.rest.requests.size(), 1);
        QCOMPARE(w.rest.requests.first().body->toObject().value("roleIds").toArray(), QJsonArray{"crew"});

        // The held 403 reply triggers a refresh, rolls the role back, unlocks the entry and raises
        // one toast.
        w.rest.release();
        QTRY_COMPARE(w.log, QStringList{"refresh s1"});
        QCOMPARE(w.roleIdsOf("other"), QStringList{});
        QVERIFY(!w.panel.menuRoles().first().toMap().value("held").toBool());
        QVERIFY(w.panel.savingRoleId().isEmpty());
        QCOMPARE(w.toastTexts(), QStringList{"The member's roles could not be updated."});
    }

    void failedServerMuteRollsBack()
    {
        World w({"MuteMembers"});
        w.setMembers({member("me", "online", {"mod"}), member("other")});
        // The 500 reply arrives asynchronously, so QTRY waits for the refresh; the mute is then
        // rolled back and a toast is raised.
        w.rest.replies.insert("/servers/s1/members/other/mute", failure(500));
        QVERIFY(w.panel.openMenu("other"));
        w.panel.toggleServerMute();
        QTRY_COMPARE(w.log, QStringList{"refresh s1"});
        QVERIFY(!json::boolean(w.panel.menuMember(), u"isMuted"));
        QCOMPARE(w.toastTexts(), QStringList{"The server mute could not be changed."});
    }

    void timeoutItemFollowsTheEnd()
    {
        World w({"TimeoutMembers"});
        QJsonObject ended = member("other");
        // An end one second before the panel's clock counts as over; an end 60 s after it counts
        // as an active timeout once rows are rebuilt.
        ended["timedOutUntil"] = w.now.addSecs(-1).toString(Qt::ISODateWithMs);
        w.setMembers({member("me", "online", {"mod"}), ended});
        QVERIFY(w.panel.openMenu("other"));
        QVERIFY(!w.panel.menuTimedOut());
        w.workspace.updateMemberTimeout("s1", "other", w.now.addSecs(60).toString(Qt::ISODateWithMs));
        w.panel.rebuildNow();
        QVERIFY(w.panel.menuTimedOut());
    }

    void customTimeoutInThePastIsRefused()
    {
        World w({"TimeoutMembers"});
        w.setMembers({member("me", "online", {"mod"}), member("other")});
        QVERIFY(w.panel.openMenu("other"));
        // Opening a dialog closes the menu. The timeout dialog starts at preset "60", and choosing
        // custom fills in a default end.
        w.panel.openDialog("timeout");
        QVERIFY(w.panel.menuUserId().isEmpty());
        QCOMPARE(w.panel.timeoutPreset(), QString("60"));
        w.panel.setTimeoutPreset("custom");
        QVERIFY(!w.panel.customEnd().isEmpty());
        // The end is set 300 s before the panel clock, in local minute-precision format. It is
        // refused with an error key and no request is sent.
        w.panel.setCustomEnd(w.now.toLocalTime().addSecs(-300).toString("yyyy-MM-ddTHH:mm"));
        w.panel.applyTimeout("");
        QCOMPARE(w.panel.dialogErrorKey(), QString("moderation.dialog.timeoutInvalid"));
        QVERIFY(w.rest.requests.isEmpty());

        // A preset sends durationMinutes with a null untilUtc. The reason is trimmed, and the
        // success toast names the displayName OTHER.
        w.panel.setTimeoutPreset("360");
        w.panel.applyTimeout(" flood ");
        QTRY_COMPARE(w.log, QStringList{"refresh s1"});
        QCOMPARE(w.rest.requests.size(), 1);
        const QJsonObject body = w.rest.requests.first().body->toObject();
        QCOMPARE(body.value("durationMinutes").toInt(), 360);
        QVERIFY(body.value("untilUtc").isNull());
        QCOMPARE(body.value("reason").toString(), QString("flood"));
        QVERIFY(w.panel.dialogKind().isEmpty());
        QCOMPARE(w.toastTexts(), QStringList{"OTHER is now in a timeout"});
    }

    void membersWhoLeaveCloseMenusAndIdleDialogs()
    {
        World w({"KickMembers", "BanMembers"});
        w.setMembers({member("me", "online", {"mod"}), member("other"), member("third")});
        QVERIFY(w.panel.openMenu("other"));
        // Removing the member whose menu is open closes that menu.
        w.setMembers({member("me", "online", {"mod"}), member("third")});
        QVERIFY(w.panel.menuUserId().isEmpty());

        // An idle dialog closes; a busy one stays until its request ends.
        QVERIFY(w.panel.openMenu("third"));
        w.panel.openDialog("ban");
        QCOMPARE(w.panel.dialogKind(), QString("ban"));
        // The held ban keeps the dialog busy, so removing its member does not close it. It closes
        // only after the released reply, whose body marks the ban as active.
        w.rest.hold = true;
        w.panel.confirmBan("");
        QVERIFY(w.panel.dialogBusy());
        w.setMembers({member("me", "online", {"mod"})});
        QCOMPARE(w.panel.dialogKind(), QString("ban"));
        w.rest.release();
        QTRY_VERIFY(w.panel.dialogKind().isEmpty());
        QCOMPARE(w.rest.requests.first().body->toObject().value("isActive").toBool(), true);

        w.setMembers({member("me", "online", {"mod"}), member("fourth")});
        QVERIFY(w.panel.openMenu("fourth"));
        w.panel.openDialog("kick");
        // A kick dialog with no request in flight closes as soon as its member leaves.
        w.setMembers({member("me", "online", {"mod"})});
        QVERIFY(w.panel.dialogKind().isEmpty());
    }

    void failedKickKeepsTheDialog()
    {
        World w({"KickMembers"});
        w.setMembers({member("me", "online", {"mod"}), member("other")});
        // A failed kick still triggers the refresh. The dialog stays open, not busy, so the user
        // can retry, and a toast explains the failure.
        w.rest.replies.insert("/servers/s1/members/other", failure(500));
        QVERIFY(w.panel.openMenu("other"));
        w.panel.openDialog("kick");
        w.panel.confirmKick();
        QTRY_COMPARE(w.log, QStringList{"refresh s1"});
        QCOMPARE(w.panel.dialogKind(), QString("kick"));
        QVERIFY(!w.panel.dialogBusy());
        QCOMPARE(w.toastTexts(), QStringList{"The member could not be kicked."});
    }
};

QTEST_GUILESS_MAIN(TestMembersPanel)
#include "test_members_panel.moc"
