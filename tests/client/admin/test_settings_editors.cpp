// The server settings editors against the real stores with a recording transport: rule
// pills, timeouts and log actions, animated emoji, role re-ordering within the hierarchy,
// the system default role, and saving rule lists.
#include "client/api/recording_transport.h"

#include "client/admin/role_editor.h"
#include "client/admin/rule_editor.h"
#include "client/admin/rule_rows.h"
#include "client/admin/server_emojis.h"
#include "client/admin/server_moderation.h"
#include "client/admin/server_settings.h"
#include "client/i18n/language.h"
#include "client/session/key_value_storage.h"
#include "client/session/session_tokens.h"
#include "client/state/auth_store.h"
#include "client/state/settings_store.h"
#include "client/state/toast_store.h"
#include "client/state/workspace_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace mirvane;

namespace {

// A reload callback that does nothing and finishes at once.
QCoro::Task<void> noReload(QString) { co_return; }

// Builds a role object in the shape the workspace store is given. Every role gets the single
// permission SendMessages, a null colour and false for both display flags, so the PATCH bodies
// below can be predicted exactly; only the "everyone" role in World passes true for
// isSystemDefault.
QJsonObject role(const QString &id, const QString &name, int position, bool isDefault = false)
{
    return {{"id", id}, {"name", name}, {"position", position}, {"permissions", QJsonArray{"SendMessages"}},
            {"colorHex", QJsonValue()}, {"displaySeparately", false}, {"mentionable", false},
            {"isSystemDefault", isDefault}};
}

// Real stores wired around a RecordingTransport. Members are built in declaration order, which is
// why the three storages come before tokens and tokens comes before auth: each of these takes
// references to the ones above it.
struct World {
    testing::RecordingTransport rest;
    MemoryKeyValueStorage secrets, storage, perRun;
    SessionTokens tokens{secrets, storage, perRun, QStringLiteral("http://127.0.0.1:9/api")};
    AuthStore auth{tokens, storage};
    WorkspaceStore workspace;
    SettingsStore settings{nullptr};
    ToastStore toasts;
    QStringList reloads;
    // Records each server id an editor asks to reload, so a test can check that a reorder caused
    // exactly one reload of "s1".
    std::function<QCoro::Task<void>(QString)> reload = [this](QString serverId) -> QCoro::Task<void> {
        reloads << serverId;
        co_return;
    };

    // The user holds ManageRoles and EditChannels; their top role "Mod" sits at position 5.
    World()
    {
        // Points i18n at this store and fixes the locale before any editor is built, so labels the
        // editors produce are the same on every run.
        i18n::useSettingsStore(&settings);
        settings.setLocalePreference(QStringLiteral("en"));
        // Signs in as "me", the same id as the member entry below, so the editors can find the
        // current user's roles.
        auth.setAuth(QJsonObject{{"id", "me"}, {"username", "me"}}, "access", "refresh");
        // The owner is "boss", not "me", so in these tests the user's reach comes from the
        // ManageRoles and EditChannels permissions and from their roles, not from owning the
        // server.
        workspace.setServers({QJsonObject{{"id", "s1"}, {"name", "Studio"}, {"ownerId", "boss"},
                                          {"currentUserPermissions", QJsonArray{"ManageRoles", "EditChannels"}}}});
        // Positions from the top: Top 7, Mod 5, Alpha 4, Beta 2, Gamma 1, and "everyone" 0 as the
        // system default. The role tests index slots in this order: 0 r-top, 1 r-mod, 2 r-a, 3
        // r-b, 4 r-c, 5 r-all.
        workspace.setRoles("s1", {role("r-top", "Top", 7), role("r-mod", "Mod", 5), role("r-a", "Alpha", 4),
                                  role("r-b", "Beta", 2), role("r-c", "Gamma", 1), role("r-all", "everyone", 0, true)});
        // "me" holds only r-mod, which makes Mod at position 5 the user's top role.
        workspace.setMembers("s1", {QJsonObject{{"userId", "me"}, {"displayName", "Me"}, {"roleIds", QJsonArray{"r-mod"}}}});
        workspace.setActiveServer("s1");
    }
    // Clears the i18n pointer in the destructor body, which runs before the settings member is
    // destroyed, so i18n is never left pointing at a dead store.
    ~World() { i18n::useSettingsStore(nullptr); }

    // Renders each recorded request as "METHOD path" followed by its body as compact JSON when
    // there is one. The body goes through a QVariant into a QJsonDocument, and the object keys
    // come out sorted, so the expected strings list their fields alphabetically; for example the
    // PATCH below starts with colorHex and ends with permissions.
    QStringList requestLines() const
    {
        QStringList lines;
        for (const ApiRequest &r : rest.requests)
            lines << QString::fromLatin1(r.method) + QLatin1Char(' ') + r.path +
                         (r.body ? QLatin1Char(' ') + QString::fromUtf8(QJsonDocument::fromVariant(
                                                          r.body->toVariant()).toJson(QJsonDocument::Compact))
                                 : QString());
        return lines;
    }
};

} // namespace

// Drives the rule-row helpers, the moderation and emoji rules, and the role, rule and server
// settings editors against a World.
class TestSettingsEditors : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the starting allow and deny lists and the state "Speak" should have after one
    // click: neutral goes to allow, allow goes to deny, and deny goes back to allow.
    void pillClicks_data()
    {
        QTest::addColumn<QStringList>("allow");
        QTest::addColumn<QStringList>("deny");
        QTest::addColumn<QString>("after");
        QTest::addRow("neutral becomes allowed") << QStringList{} << QStringList{} << "allow";
        QTest::addRow("allowed becomes denied") << QStringList{"Speak"} << QStringList{} << "deny";
        QTest::addRow("denied becomes allowed") << QStringList{} << QStringList{"Speak"} << "allow";
    }
    void pillClicks()
    {
        QFETCH(QStringList, allow);
        QFETCH(QStringList, deny);
        QFETCH(QString, after);
        QJsonObject rule = ruleRows::newRule("r1");
        // Appending "Connect" to the allow list gives every row a second permission, so the test
        // also checks that clicking "Speak" leaves other permissions as they were.
        rule["allowPermissions"] = QJsonArray::fromStringList(allow << "Connect");
        rule["denyPermissions"] = QJsonArray::fromStringList(deny);
        const QJsonObject clicked = ruleRows::clicked(rule, "Speak");
        QCOMPARE(ruleRows::state(clicked, "Speak"), after);
        QCOMPARE(ruleRows::state(clicked, "Connect"), QString("allow"));
        // Never in both lists.
        const int count = int(clicked["allowPermissions"].toArray().toVariantList().count("Speak") +
                              clicked["denyPermissions"].toArray().toVariantList().count("Speak"));
        // One click leaves "Speak" in exactly one of the two lists: it is never dropped back to
        // neutral and never added twice.
        QCOMPARE(count, 1);
    }

    // A new rule starts with no role target. Retargeting to "Member" with an empty user id leaves
    // both targets null. Retargeting to "Role" takes the role id "r1" and ignores "u1", so only
    // one target is ever set. toSend then removes the id.
    void retargetingAndSending()
    {
        QJsonObject rule = ruleRows::newRule("");
        QVERIFY(rule["targetRoleId"].isNull());
        rule = ruleRows::retargeted(rule, "Member", "r1", "");
        QVERIFY(rule["targetUserId"].isNull()); // no members loaded: no target until one is chosen
        QVERIFY(rule["targetRoleId"].isNull());
        rule = ruleRows::retargeted(rule, "Role", "r1", "u1");
        QCOMPARE(rule["targetRoleId"].toString(), QString("r1"));
        QVERIFY(rule["targetUserId"].isNull());
        rule["id"] = "o1";
        const QJsonObject sent = ruleRows::toSend(rule);
        QVERIFY(!sent.contains("id"));
        // The five keys left are the fields every override in the catalogue's permission bodies
        // carries: targetType, targetRoleId, targetUserId, allowPermissions and denyPermissions.
        QCOMPARE(sent.keys().size(), 5);
    }

    void channelsByCategoryPositionAndName()
    {
        // The channel with a null category comes first even though its position is 3. Both c1
        // channels come before b in c2, although b has the lower position, so grouping by category
        // comes before position. Inside c1 the positions tie at 1, so the names decide and a comes
        // before z, which gives "top a z b".
        const QList<QJsonObject> sorted = ruleRows::sortedChannels(
            {QJsonObject{{"name", "b"}, {"categoryId", "c2"}, {"position", 0}},
             QJsonObject{{"name", "top"}, {"categoryId", QJsonValue()}, {"position", 3}},
             QJsonObject{{"name", "z"}, {"categoryId", "c1"}, {"position", 1}},
             QJsonObject{{"name", "a"}, {"categoryId", "c1"}, {"position", 1}}});
        QStringList names;
        for (const QJsonObject &channel : sorted)
            names << channel["name"].toString();
        QCOMPARE(names.join(' '), QString("top a z b"));
    }

    void timeoutsAndLogActions()
    {
        // A fixed clock makes the expiry checks deterministic: "past" ended one second before now
        // and "none" has no expiry, so both are left out.
        const QDateTime now = QDateTime::fromString("2026-03-01T12:00:00Z", Qt::ISODate);
        const auto active = moderationRules::activeTimeouts(
            {QJsonObject{{"userId", "late"}, {"timedOutUntil", "2026-03-02T12:00:00Z"}},
             QJsonObject{{"userId", "past"}, {"timedOutUntil", "2026-03-01T11:59:59Z"}},
             QJsonObject{{"userId", "none"}},
             QJsonObject{{"userId", "soon"}, {"timedOutUntil", "2026-03-01T12:30:00.000Z"}}},
            now);
        QCOMPARE(active.size(), 2);
        // "soon" ends half an hour after now and "late" a day after, so the list runs by earliest
        // expiry even though "late" was given first. The millisecond fraction on "soon" is
        // accepted.
        QCOMPARE(active[0]["userId"].toString(), QString("soon"));
        QCOMPARE(active[1]["userId"].toString(), QString("late"));
        // A snake_case action becomes a camelCase translation key. "role_update" gets an empty
        // key, so not every logged action has a label.
        QCOMPARE(moderationRules::actionKey("timeout_cleared"), QString("serverSettings.moderation.action.timeoutCleared"));
        QVERIFY(moderationRules::actionKey("role_update").isEmpty());
    }

    void animatedEmoji_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("animated");
        // The extension is matched without regard to case, and it decides even when the content
        // type says nothing useful. An image/gif type is enough without any extension. "gif" in
        // the name's stem does not count when the type and the extension both say png.
        QTest::addRow("upper-case GIF extension") << "application/octet-stream" << "party.GIF" << true;
        QTest::addRow("gif type") << "image/gif" << "party" << true;
        QTest::addRow("png") << "image/png" << "party.png" << false;
        QTest::addRow("gif inside the name") << "image/png" << "gif.png" << false;
    }
    void animatedEmoji()
    {
        QFETCH(QString, type);
        QFETCH(QString, name);
        QFETCH(bool, animated);
        QCOMPARE(emojiRules::isAnimated(type, name), animated);
    }

    // A top role at position 5: roles 4 and below and the default role are in reach; drops
    // land only below the roles at 5 and above.
    void rolesWithinTheHierarchy()
    {
        // Built from a World, so the locked count and the edit checks below follow from the user's
        // top role at position 5.
        World world;
        RoleEditor editor{SettingsEditorDependencies{world.rest, world.workspace, world.auth, world.toasts, world.reload}};
        // Top (7) and Mod (5) sit at or above the user's top role, so two roles are locked. Alpha
        // at 4 and the default role are in reach.
        QCOMPARE(editor.lockedCount(), 2);
        QVERIFY(!editor.canEdit("r-top"));
        QVERIFY(!editor.canEdit("r-mod"));
        QVERIFY(editor.canEdit("r-a"));
        QVERIFY(editor.canEdit("r-all"));
        // The first role in the list, which is the highest, starts selected even though the user
        // cannot edit it.
        QCOMPARE(editor.selectedId(), QString("r-top"));
        QVERIFY(!editor.selectedEditable());

        // Up into the locked roles, a locked role, and back to its own slot: nothing is sent.
        QVERIFY(!editor.moveBy("r-a", -1));
        // Top is locked, so it cannot be dragged anywhere.
        QVERIFY(!editor.drop("r-top", 4));
        // Slot 2 is where Alpha already sits.
        QVERIFY(!editor.drop("r-a", 2));
        // Slot 3 is the gap just above Beta, which is still Alpha's own place, so this drop
        // changes nothing either.
        QVERIFY(!editor.drop("r-a", 3));
        // The default role stays at the bottom; even though it is editable, it cannot be moved.
        QVERIFY(!editor.drop("r-all", 0));
        // None of the refused moves sent a request.
        QVERIFY(world.rest.requests.isEmpty());

        // A drop onto slot 0 is clamped below the locked roles.
        QVERIFY(editor.drop("r-c", 0));
        // reordering() stays true until the PUT and the reload are done; QTRY_VERIFY keeps the
        // event loop running until then.
        QTRY_VERIFY(!editor.reordering());
        // Slot 0 is clamped to slot 2, the first slot below Mod, so Gamma lands ahead of Alpha.
        // The body lists only the five roles that are not the default, highest first, and the
        // locked roles keep their places at the head.
        QCOMPARE(world.requestLines(),
                 QStringList{R"(PUT /servers/s1/roles/order {"roleIds":["r-top","r-mod","r-c","r-a","r-b"]})"});
        // After a successful reorder the server is reloaded exactly once.
        QCOMPARE(world.reloads, QStringList{"s1"});

        // Clears the log so the next comparison sees only the next PUT.
        world.rest.requests.clear();
        // The recording reload leaves the workspace roles unchanged, so the move starts again from
        // Alpha, Beta, Gamma: one step down swaps Alpha with Beta and gives Beta, Alpha, Gamma.
        QVERIFY(editor.moveBy("r-a", 1));
        QTRY_VERIFY(!editor.reordering());
        QCOMPARE(world.requestLines(),
                 QStringList{R"(PUT /servers/s1/roles/order {"roleIds":["r-top","r-mod","r-b","r-a","r-c"]})"});
    }

    void systemDefaultRoleKeepsItsIdentity()
    {
        World world;
        RoleEditor editor{SettingsEditorDependencies{world.rest, world.workspace, world.auth, world.toasts, world.reload}};
        // The default role can be selected and edited, although it cannot be moved or deleted.
        editor.select("r-all");
        QVERIFY(editor.selectedIsDefault());
        QVERIFY(editor.selectedEditable());
        editor.setPermission("AddReactions", true);
        // An unknown permission name is dropped; the PATCH below lists only SendMessages and
        // AddReactions.
        editor.setPermission("NoSuchPermission", true);
        editor.setColorHex("#1abc9c");
        // The colour is stored in upper case.
        QCOMPARE(editor.colorHex(), QString("#1ABC9C"));
        // An empty string clears the colour, and it is sent as null.
        editor.setColorHex("");
        // A canned reply at the role's path lets the save finish with the role echoed back.
        world.rest.replies.insert("/servers/s1/roles/r-all", ApiReply::success(role("r-all", "everyone", 0, true)));
        editor.save();
        QTRY_VERIFY(!editor.busy());
        // The name "everyone" and both display flags are sent unchanged, and the keys are sorted
        // by requestLines.
        QCOMPARE(world.requestLines(),
                 QStringList{R"(PATCH /servers/s1/roles/r-all {"colorHex":null,"displaySeparately":false,)"
                             R"("mentionable":false,"name":"everyone","permissions":["SendMessages","AddReactions"]})"});
        // The default role is never deleted.
        world.rest.requests.clear();
        // Calling remove() on the default role sends nothing.
        editor.remove();
        QVERIFY(world.rest.requests.isEmpty());
    }

    void createdRoleIsSelected()
    {
        World world;
        // This reload adds r-new at position 3 to the workspace, standing in for the server's role
        // list after a create, so the editor can find and select the new role once the reload is
        // done.
        RoleEditor editor{SettingsEditorDependencies{world.rest, world.workspace, world.auth, world.toasts,
                                                 [&world](QString serverId) -> QCoro::Task<void> {
                                                     auto roles = world.workspace.roles().value(serverId);
                                                     roles << role("r-new", "new role", 3);
                                                     world.workspace.setRoles(serverId, roles);
                                                     co_return;
                                                 }}};
        // The POST reply carries the created role, and its id matches the one the reload adds.
        world.rest.replies.insert("/servers/s1/roles", ApiReply::success(role("r-new", "new role", 3)));
        QVERIFY(editor.canCreate());
        editor.create();
        QTRY_VERIFY(!editor.busy());
        // The new role is selected after the create. At position 3 it sits below Mod's 5, so it is
        // editable.
        QCOMPARE(editor.selectedId(), QString("r-new"));
        QCOMPARE(editor.name(), QString("new role"));
        QVERIFY(editor.selectedEditable());
    }

    void rulesSaveTheFullList()
    {
        World world;
        // The categories are given out of position order. The editor still picks cat-1, the one at
        // the lowest position, as its first resource.
        world.workspace.setCategories("s1", {QJsonObject{{"id", "cat-2"}, {"name", "Later"}, {"position", 2}},
                                             QJsonObject{{"id", "cat-1"}, {"name", "First"}, {"position", 1}}});
        world.rest.replies.insert(
            "/servers/s1/categories/cat-1/permissions",
            ApiReply::success(QJsonArray{QJsonObject{{"id", "o1"}, {"targetType", "Everyone"},
                                                     {"targetRoleId", QJsonValue()}, {"targetUserId", QJsonValue()},
                                                     {"allowPermissions", QJsonArray{}},
                                                     {"denyPermissions", QJsonArray{"ViewChannel"}}}}));
        RuleEditor editor{SettingsEditorDependencies{world.rest, world.workspace, world.auth, world.toasts, world.reload}};
        QCOMPARE(editor.resourceId(), QString("cat-1"));
        // Nothing loads before the tab opens.
        QTest::qWait(20);
        QVERIFY(world.rest.requests.isEmpty());
        editor.open();
        // open() loads the rules for cat-1 from the canned reply, which holds one Everyone rule.
        QTRY_COMPARE(editor.rules().size(), 1);
        editor.addRule();
        // A new rule targets r-top, the first role in the workspace list, until setTarget changes
        // it.
        QCOMPARE(editor.rules()[1]["targetRoleId"].toString(), QString("r-top"));
        editor.setTarget(1, "r-b");
        // Two clicks on a neutral permission go to allow and then to deny, following the pill
        // rules.
        editor.clickPermission(1, "ViewChannel");
        editor.clickPermission(1, "ViewChannel");
        world.rest.requests.clear();
        editor.save();
        QTRY_VERIFY(!editor.saving());
        // Only the first recorded request is checked. Both rules are sent in list order with their
        // ids removed, and the Everyone rule keeps its null targets.
        QCOMPARE(world.requestLines().first(),
                 QString(R"(PUT /servers/s1/categories/cat-1/permissions {"overrides":[)"
                         R"({"allowPermissions":[],"denyPermissions":["ViewChannel"],"targetRoleId":null,"targetType":"Everyone","targetUserId":null},)"
                         R"({"allowPermissions":[],"denyPermissions":["ViewChannel"],"targetRoleId":"r-b","targetType":"Role","targetUserId":null}]})"));

        // Removing every rule saves an empty list.
        editor.removeRule(1);
        editor.removeRule(0);
        world.rest.requests.clear();
        editor.save();
        QTRY_VERIFY(!editor.saving());
        // An empty list is still sent, so removing every rule clears them on the server rather
        // than skipping the save.
        QCOMPARE(world.requestLines().first(), QString(R"(PUT /servers/s1/categories/cat-1/permissions {"overrides":[]})"));
    }

    // An answer for a resource no longer selected is dropped.
    void staleRuleLoadsAreIgnored()
    {
        World world;
        // One text channel and one voice channel, so the labels can show the type mark.
        world.workspace.setChannels("s1", {QJsonObject{{"id", "ch-1"}, {"name", "general"}, {"type", "text"}},
                                           QJsonObject{{"id", "ch-2"}, {"name", "talk"}, {"type", "voice"}}});
        RuleEditor editor{SettingsEditorDependencies{world.rest, world.workspace, world.auth, world.toasts, world.reload}};
        editor.open();
        // Only ch-1 has a canned rule. ch-2 falls back to the transport's empty success.
        world.rest.replies.insert("/servers/s1/channels/ch-1/permissions",
                                  ApiReply::success(QJsonArray{QJsonObject{{"targetType", "Everyone"}}}));
        // With hold set, every reply waits for release(), which keeps any load started from here
        // on pending.
        world.rest.hold = true;
        editor.setScope("channels");
        QCOMPARE(editor.resources().size(), 2);
        // The voice channel's label starts with a microphone mark.
        QCOMPARE(editor.resources()[1].toMap()["label"].toString(), QString("🎙 talk"));
        // ch-2 is selected while any load for ch-1 is still waiting.
        editor.setResourceId("ch-2");
        world.rest.hold = false;
        // Sending released() lets the waiting replies finish. The ch-1 answer now arrives for a
        // resource that is no longer selected.
        world.rest.release();
        QTRY_VERIFY(!editor.loading());
        // ch-1's rule was dropped, and ch-2's empty reply adds none.
        QVERIFY(editor.rules().isEmpty());
    }

    void serverNameIsTrimmedAndClosesTheDialog()
    {
        World world;
        // The servers are replaced so that "me" is the owner here.
        world.workspace.setServers({QJsonObject{{"id", "s1"}, {"name", "Studio"}, {"ownerId", "me"}}});
        ServerSettings settings{ServerSettingsDependencies{world.rest, world.workspace, world.auth, world.toasts,
                                                           world.reload, nullptr}};
        QCOMPARE(settings.currentTab(), QString("general"));
        QCOMPARE(settings.tabs().size(), 7);
        world.rest.replies.insert("/servers/s1", ApiReply::success(QJsonObject{{"id", "s1"}, {"name", "Atelier"},
                                                                                 {"ownerId", "me"}}));
        bool closed = false;
        connect(&settings, &ServerSettings::closeRequested, this, [&] { closed = true; });
        // A name of only spaces trims to empty and sends no request.
        settings.saveName("  ");
        QVERIFY(world.rest.requests.isEmpty());
        // Leading and trailing spaces are trimmed, so "  Atelier " is sent as "Atelier".
        settings.saveName("  Atelier ");
        QTRY_VERIFY(closed);
        QCOMPARE(world.requestLines(), QStringList{R"(PATCH /servers/s1 {"name":"Atelier"})"});
        // The workspace takes the name from the reply, and the initials are worked out from that
        // new name.
        QCOMPARE(world.workspace.servers().first()["name"].toString(), QString("Atelier"));
        QCOMPARE(settings.initials(), QString("A"));
    }
};

QTEST_GUILESS_MAIN(TestSettingsEditors)
#include "test_settings_editors.moc"
