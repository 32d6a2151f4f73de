// The member popout against the real stores with a recording transport: the banner colour
// rule, role chips and their expansion, the private note (limit, saved only when changed,
// saved before closing, restored on failure, one save at a time), closing when the member
// leaves the server, the full profile and the placement beside the anchor.
#include "client/api/recording_transport.h"

#include "client/i18n/language.h"
#include "client/members/member_popout.h"
#include "client/session/key_value_storage.h"
#include "client/session/session_tokens.h"
#include "client/state/auth_store.h"
#include "client/state/hub_status_store.h"
#include "client/state/presence_preference_store.h"
#include "client/state/settings_store.h"
#include "client/state/toast_store.h"
#include "client/state/workspace_store.h"

#include <QJsonArray>
#include <QTest>

using namespace mirvane;

namespace {

QJsonObject role(const QString &id, int position, const QString &colour = {}, bool isDefault = false)
{
    QJsonObject record{{"id", id}, {"name", id.toUpper()}, {"position", position}, {"isSystemDefault", isDefault}};
    record.insert("colorHex", colour.isEmpty() ? QJsonValue() : QJsonValue(colour));
    return record;
}

QJsonObject member(const QString &id, const QStringList &roles = {})
{
    return {{"userId", id},
            {"username", id},
            {"displayName", id.toUpper()},
            {"status", "online"},
            {"roleIds", QJsonArray::fromStringList(roles)},
            {"joinedAt", "2026-01-02T10:00:00Z"}};
}

ApiReply content(const QString &text) { return ApiReply::success(QJsonObject{{"content", text}}); }

struct World {
    testing::RecordingTransport rest;
    MemoryKeyValueStorage secrets, storage, perRun;
    SessionTokens tokens{secrets, storage, perRun, QStringLiteral("http://127.0.0.1:9/api")};
    AuthStore auth{tokens, storage};
    WorkspaceStore workspace;
    SettingsStore settings{nullptr};
    HubStatusStore hubStatus;
    PresencePreferenceStore presence{&storage};
    ToastStore toasts;
    QStringList profiles;
    MemberPopout popout{MemberPopoutDependencies{
        rest, workspace, auth, hubStatus, presence, toasts,
        [this](QString userId, QString serverId) { profiles << userId + QLatin1Char('@') + serverId; }}};

    World()
    {
        i18n::useSettingsStore(&settings);
        settings.setLocalePreference(QStringLiteral("en"));
        auth.setAuth(QJsonObject{{"id", "me"}, {"username", "me"}, {"displayName", "Me"}}, "access", "refresh");
        workspace.setServers({QJsonObject{{"id", "s1"}, {"name", "Studio"}}});
        workspace.setRoles("s1", {role("everyone", 0, "#ffffff", true), role("a", 6), role("b", 5, "#E67E22"),
                                  role("c", 4, "#3498DB"), role("d", 3), role("e", 2), role("f", 1)});
        workspace.setMembers("s1", {member("me"), member("deniz", {"b", "c"}), member("ece", {"c", "a", "everyone"}),
                                    member("kaan", {"f", "e", "d", "c", "b", "a"})});
    }
    ~World() { i18n::useSettingsStore(nullptr); }

    void open(const QString &userId, const QString &note = {})
    {
        rest.replies.insert("/users/" + userId + "/note", content(note));
        popout.openPopout("s1", userId, QRectF(100, 200, 240, 40), "member-list");
        QTRY_VERIFY(!popout.note()->loading());
    }
    QStringList puts() const
    {
        QStringList list;
        for (const ApiRequest &request : rest.requests)
            if (request.method == QLatin1String("PUT"))
                list << request.path + QLatin1Char(' ') + request.body->toObject().value("content").toString();
        return list;
    }
};

} // namespace

class TestMemberPopout : public QObject {
    Q_OBJECT
private slots:
    // The colour of the highest non-default role; when that role has none, the default
    // even if a lower role has one; the default role never counts.
    void bannerColourRule_data()
    {
        QTest::addColumn<QStringList>("roles");
        QTest::addColumn<QString>("colour");
        QTest::newRow("no role") << QStringList{} << "#2b3d66";
        QTest::newRow("top role coloured") << QStringList{"c", "b"} << "#E67E22";
        QTest::newRow("top role without colour") << QStringList{"b", "a"} << "#2b3d66";
        QTest::newRow("only the default role") << QStringList{"everyone"} << "#2b3d66";
        QTest::newRow("unknown role ignored") << QStringList{"gone", "c"} << "#3498DB";
    }
    void bannerColourRule()
    {
        QFETCH(QStringList, roles);
        QFETCH(QString, colour);
        World w;
        QCOMPARE(memberPopout::bannerColor(member("x", roles), w.workspace.roles().value("s1")), colour);
    }

    // Chips by position, highest first, without the default role; four until expanded,
    // and the expansion resets for the next member.
    void roleChipsAndExpansion()
    {
        World w;
        w.open("ece");
        QStringList names;
        for (const QVariant &chip : w.popout.shownRoles())
            names << chip.toMap().value("name").toString();
        QCOMPARE(names, (QStringList{"A", "C"}));
        QCOMPARE(w.popout.bannerColor(), QString("#2b3d66"));

        w.open("kaan");
        QCOMPARE(w.popout.shownRoles().size(), 4);
        QCOMPARE(w.popout.moreRoles(), 2);
        w.popout.expandRoles();
        QCOMPARE(w.popout.shownRoles().size(), 6);
        QCOMPARE(w.popout.moreRoles(), 0);
        w.open("deniz");
        w.open("kaan");
        QCOMPARE(w.popout.shownRoles().size(), 4);
    }

    // Someone who is not in the server's member list gets no popout.
    void onlyMembersOpen()
    {
        World w;
        w.popout.openPopout("s1", "stranger", QRectF(), "message-author");
        QVERIFY(!w.popout.isOpen());
        QVERIFY(w.rest.requests.isEmpty());
    }

    // Typing past 512 characters stops at 512; leaving the field unchanged sends nothing;
    // closing with an edit saves the trimmed text first.
    void noteLimitAndSaving()
    {
        World w;
        w.open("deniz", "met at the meetup");
        QCOMPARE(w.popout.note()->text(), QString("met at the meetup"));
        QCOMPARE(w.rest.requests.first().path, QString("/users/deniz/note"));
        w.popout.saveNote();
        QVERIFY(w.puts().isEmpty());

        w.popout.note()->setText(QString(600, QLatin1Char('n')));
        QCOMPARE(w.popout.note()->text().size(), 512);

        w.rest.replies.insert("/users/deniz/note", content("plays bass"));
        w.popout.note()->setText("  plays bass  ");
        w.rest.hold = true;
        w.popout.closePopout();
        QVERIFY(w.popout.isOpen()); // waits for the save
        QVERIFY(w.popout.note()->saving());
        w.rest.release();
        QTRY_VERIFY(!w.popout.isOpen());
        QCOMPARE(w.puts(), QStringList{"/users/deniz/note plays bass"});
    }

    // A failed save puts the last saved text back and says so.
    void failedSaveRestoresTheNote()
    {
        World w;
        w.open("deniz", "kept");
        w.rest.replies.insert("/users/deniz/note",
                              ApiReply::failure(ApiError::fromReply(500, R"({"code":"nope"})")));
        w.popout.note()->setText("lost");
        w.popout.saveNote();
        QTRY_VERIFY(!w.popout.note()->saving());
        QCOMPARE(w.popout.note()->text(), QString("kept"));
        QCOMPARE(w.toasts.toasts().size(), 1);
        QCOMPARE(w.toasts.toasts().first().toMap().value("message").toString(), QString("The note could not be saved."));
        QVERIFY(w.popout.isOpen());
    }

    // A save asked for while one runs waits for it, then saves what changed meanwhile.
    void oneSaveAtATime()
    {
        World w;
        w.open("deniz");
        w.rest.hold = true;
        w.rest.replies.insert("/users/deniz/note", content("first"));
        w.popout.note()->setText("first");
        w.popout.saveNote();
        w.popout.note()->setText("second");
        w.popout.saveNote();
        QCOMPARE(w.puts().size(), 1);
        w.rest.hold = false;
        w.rest.release();
        QTRY_COMPARE(w.puts().size(), 2);
        QTRY_VERIFY(!w.popout.note()->saving());
        QCOMPARE(w.puts().last(), QString("/users/deniz/note second"));
    }

    // A member removed from the server (kick, ban, hub update) closes the popout.
    void memberLeavingCloses()
    {
        World w;
        w.open("deniz");
        w.workspace.setMembers("s1", {member("me"), member("kaan")});
        QVERIFY(!w.popout.isOpen());
    }

    // The full profile: the note first, then the dialog for the user in this server.
    void fullProfileSavesFirst()
    {
        World w;
        w.open("deniz");
        w.popout.note()->setText("bass");
        w.popout.openFullProfile();
        QTRY_VERIFY(!w.popout.isOpen());
        QCOMPARE(w.puts().size(), 1);
        QCOMPARE(w.profiles, QStringList{"deniz@s1"});
    }

    // Right of the anchor when it fits, else left of it; the top 24 px above the anchor,
    // kept 16 px inside the window.
    void placement_data()
    {
        QTest::addColumn<QRectF>("anchor");
        QTest::addColumn<QPointF>("at");
        QTest::newRow("right") << QRectF(20, 200, 240, 40) << QPointF(278, 176);
        QTest::newRow("left") << QRectF(900, 200, 240, 40) << QPointF(542, 176);
        QTest::newRow("top clamped") << QRectF(20, 10, 240, 40) << QPointF(278, 16);
        QTest::newRow("bottom clamped") << QRectF(20, 780, 240, 40) << QPointF(278, 344);
        QTest::newRow("narrow window") << QRectF(100, 200, 200, 40) << QPointF(16, 176);
    }
    void placement()
    {
        QFETCH(QRectF, anchor);
        QFETCH(QPointF, at);
        const QSizeF window = QTest::currentDataTag() == QByteArray("narrow window") ? QSizeF(500, 800) : QSizeF(1200, 800);
        QCOMPARE(memberPopout::placement(anchor, QSizeF(340, 440), window), at);
    }
};

QTEST_GUILESS_MAIN(TestMemberPopout)
#include "test_member_popout.moc"
