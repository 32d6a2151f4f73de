// The profile dialog's object against a scripted service: the note saved before closing
// (trimmed, blanks as empty), closing at once without changes, a failed save, oneself, and
// the nickname and friend badges.
#include "../chat/scripted_transport.h"
#include "client/i18n/translate.h"
#include "client/social/user_profile.h"
#include "client/state/conversation_store.h"
#include "client/state/friends_store.h"
#include "client/state/hub_status_store.h"
#include "client/state/presence_preference_store.h"
#include "client/state/social_navigation_store.h"
#include "client/state/toast_store.h"
#include "client/state/workspace_store.h"

#include <QJsonArray>
#include <QTest>

using namespace mirvane;
using testing::ScriptedTransport;

namespace {

// The display name is fixed whatever the id is, which the badge checks rely on. `isCurrentUser` is
// true only for "me", matching the panel's current-user callback.
QJsonObject summary(const QString &userId, bool isFriend, const QJsonValue &since = QJsonValue::Null)
{
    return QJsonObject{{"userId", userId}, {"username", userId}, {"displayName", "Deniz Kaya"}, {"status", "idle"},
                       {"isBot", false}, {"isCurrentUser", userId == "me"}, {"isFriend", isFriend},
                       {"friendsSince", since}, {"directConversationId", QJsonValue::Null},
                       {"mutualServers", QJsonArray{}}, {"mutualFriends", QJsonArray{}}};
}

// The transport and stores are declared before `profile` so they exist when it binds to them. The
// current user is always "me", and the last callback does nothing.
struct Profile {
    ScriptedTransport rest;
    WorkspaceStore workspace;
    FriendsStore friends;
    ConversationStore conversations;
    SocialNavigationStore navigation;
    HubStatusStore hubStatus;
    PresencePreferenceStore presence{nullptr};
    ToastStore toasts;
    UserProfile profile{UserProfileDependencies{rest, workspace, friends, conversations, navigation, hubStatus, presence,
                                                toasts, [] { return QStringLiteral("me"); }, [] {}}};

    // Opens the profile with its summary and a note.
    void open(const QJsonObject &record, const QString &note)
    {
        // Opening sends two requests, the summary and then the note. The next two lines answer
        // them in that order, so `open()` depends on that request order.
        profile.openProfile(record.value("userId").toString());
        rest.answerJson(rest.requests.size() - 2, record);
        rest.answerJson(rest.requests.size() - 1, QJsonObject{{"content", note}});
        // Loading ends only once both the summary and the note have answered.
        QVERIFY(!profile.loading());
    }
};

} // namespace

class TestUserProfile : public QObject {
    Q_OBJECT
private slots:
    // Pins the language so that translated badge and toast strings compare the same on every
    // machine.
    void initTestCase() { i18n::overrideSystemLanguageTag(std::optional<QString>(QStringLiteral("en-US"))); }

    // Escape (close) with an edited note saves the trimmed text first, then closes; a note
    // of blanks is saved as empty text.
    void closingSavesTheNoteFirst_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::newRow("trimmed") << "  met at the meetup  " << "met at the meetup";
        // A note made only of blanks trims to an empty string, and that empty text is still sent
        // as a save.
        QTest::newRow("blanks save empty") << "    " << "";
    }
    void closingSavesTheNoteFirst()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        Profile p;
        p.open(summary("deniz", true), "old note");
        p.profile.note()->setText(typed);
        p.profile.close();
        // The close request is held back while the save is in flight, so the dialog stays open.
        QVERIFY(p.profile.isOpen());
        QVERIFY(p.profile.note()->saving());
        QCOMPARE(p.rest.paths().last(), QStringLiteral("PUT /users/deniz/note"));
        QCOMPARE(p.rest.requests.last()->request.body->toObject().value("content").toString(), sent);
        // Echoing the saved content completes the save; the deferred close then runs, hence QTRY.
        p.rest.answerJson(p.rest.requests.size() - 1, QJsonObject{{"content", sent}});
        QTRY_VERIFY(!p.profile.isOpen());
    }

    void closingWithoutChangesClosesAtOnce()
    {
        Profile p;
        p.open(summary("deniz", true), "same");
        p.profile.close();
        QVERIFY(!p.profile.isOpen());
        // The text still equals the loaded note, so no PUT is sent and only the two opening
        // requests exist.
        QCOMPARE(p.rest.requests.size(), 2);
    }

    void failedSaveRestoresTheSavedText()
    {
        Profile p;
        p.open(summary("deniz", true), "kept");
        p.profile.note()->setText("lost");
        p.profile.saveNote();
        p.rest.fail(p.rest.requests.size() - 1, 500);
        // After a failed save the field falls back to the last saved text, not the edited text.
        QCOMPARE(p.profile.note()->text(), QStringLiteral("kept"));
        QCOMPARE(p.toasts.toasts().size(), 1);
        QVERIFY(p.profile.isOpen());
    }

    void failedSummaryClosesWithAToast()
    {
        Profile p;
        p.profile.openProfile("ghost");
        // The summary fails while the note still answers. The dialog closes, and the toast carries
        // the load-failed message.
        p.rest.fail(0, 404);
        p.rest.answerJson(1, QJsonObject{{"content", QJsonValue::Null}});
        QVERIFY(!p.profile.isOpen());
        QCOMPARE(p.toasts.toasts().first().toMap().value("message").toString(),
                 i18n::translate(QStringLiteral("profile.toast.loadFailed")));
    }

    // Oneself: no message button, no friend badge; the presence follows the preference.
    void ownProfile()
    {
        Profile p;
        p.hubStatus.setStatus(QStringLiteral("connected"));
        p.presence.setPreference(QStringLiteral("dnd"));
        p.open(summary("me", false), QString());
        QVERIFY(p.profile.isSelf());
        QVERIFY(!p.profile.showsMessageButton());
        // While the hub is connected, one's own presence shows the chosen preference instead of
        // the summary's status.
        QCOMPARE(p.profile.presence(), QStringLiteral("dnd"));
        // Oneself gets a single badge, because the friend badge at index 1 is left out.
        QCOMPARE(p.profile.badges().size(), 1);
    }

    void friendBadges()
    {
        Profile p;
        p.open(summary("deniz", true), QString());
        QVERIFY(p.profile.showsMessageButton());
        QCOMPARE(p.profile.badges().at(1), i18n::translate(QStringLiteral("profile.badge.friend")));
        Profile q;
        q.open(summary("deniz", true, "2025-03-04T10:00:00Z"), QString());
        // With a `friendsSince` value, the friend badge text includes that value's year.
        QVERIFY(q.profile.badges().at(1).contains(QStringLiteral("2025")));
        Profile r;
        r.open(summary("deniz", false), QString());
        QCOMPARE(r.profile.badges().at(1), i18n::translate(QStringLiteral("profile.badge.notFriend")));
    }

    void nicknameChip_data()
    {
        QTest::addColumn<QString>("nickname");
        QTest::addColumn<bool>("shown");
        // The nickname chip is hidden when the nickname equals the display name apart from case or
        // accents, or when it is blank.
        QTest::newRow("same apart from case") << "deniz KAYA" << false;
        QTest::newRow("same apart from accents") << "Déniz Kaya" << false;
        QTest::newRow("blank") << "   " << false;
        QTest::newRow("different") << "Captain D" << true;
    }
    void nicknameChip()
    {
        QFETCH(QString, nickname);
        QFETCH(bool, shown);
        QCOMPARE(profile::showsNickname(nickname, QStringLiteral("Deniz Kaya")), shown);
    }
};

QTEST_GUILESS_MAIN(TestUserProfile)
#include "test_user_profile.moc"
