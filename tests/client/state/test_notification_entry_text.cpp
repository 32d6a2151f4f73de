/*
 * Checks the text helpers that turn a notification record into display strings: its headline, kind
 * label key, preview, avatar letter, the server and channel context line, and the count badge.
 * Each data table lists JSON records with their expected results. Where a result is localised, the
 * table holds the translation key and the test function translates it, so the checks do not depend
 * on the wording of any one language.
 */
#include "client/i18n/translate.h"
#include "client/state/notification_entry_text.h"

#include <QTest>

using namespace mirvane;

class TestNotificationEntryText : public QObject {
    Q_OBJECT
private slots:
    void headline_data()
    {
        QTest::addColumn<QJsonObject>("item");
        QTest::addColumn<QString>("key"); // empty: `text` is the headline itself
        QTest::addColumn<QString>("text");
        // A title has its surrounding spaces trimmed and is expected ahead of whatever the item
        // type would give.
        QTest::newRow("title wins") << QJsonObject{{"type", "channelTag"}, {"title", "  Hi  "}} << "" << "Hi";
        QTest::newRow("mention by actor") << QJsonObject{{"type", "channelTag"}, {"actorDisplayName", "Ada"}}
                                          << "notifications.headline.tag" << "Ada";
        // A null actor name counts as no actor, so the expected headline is the reply template
        // with the translated "someone" label in place of the actor.
        QTest::newRow("reply without actor") << QJsonObject{{"type", "reply"}, {"actorDisplayName", QJsonValue::Null}}
                                             << "notifications.headline.reply" << "";
        QTest::newRow("conversation name") << QJsonObject{{"type", "conversation"}, {"conversationName", "Team"}}
                                           << "" << "Team";
        QTest::newRow("conversation default") << QJsonObject{{"type", "conversation"}}
                                              << "notifications.headline.conversationDefault" << "";
        QTest::newRow("call default") << QJsonObject{{"type", "conversationVoicePing"}}
                                      << "notifications.headline.callDefault" << "";
        QTest::newRow("system with actor") << QJsonObject{{"type", "system"}, {"actorDisplayName", "Bot"}} << "" << "Bot";
        QTest::newRow("bare system item") << QJsonObject{{"type", "system"}} << "notifications.headline.default" << "";
    }
    void headline()
    {
        QFETCH(QJsonObject, item);
        QFETCH(QString, key);
        QFETCH(QString, text);
        // A row with a key expects that key translated with its actor placeholder filled by the
        // row's text, or by the "someone" label when the text is empty.
        QString expected = text;
        if (!key.isEmpty()) {
            const QString actor = text.isEmpty() ? i18n::translate("notifications.actor.someone") : text;
            expected = i18n::translate(key, {{"actor", actor}});
        }
        QCOMPARE(notificationEntry::headline(item), expected);
        // Every row must give visible text, so a row cannot pass by comparing two empty strings.
        QVERIFY(!expected.isEmpty());
    }

    void kindPreviewAndAvatar_data()
    {
        QTest::addColumn<QJsonObject>("item");
        QTest::addColumn<QString>("kindKey");
        QTest::addColumn<QString>("previewKey"); // empty: `preview` is the text itself
        QTest::addColumn<QString>("preview");
        QTest::addColumn<QString>("letter");
        // The body has its spaces trimmed, and the avatar letter comes from the actor name " ada"
        // after trimming and upper-casing, giving "A".
        QTest::newRow("mention") << QJsonObject{{"type", "channelTag"}, {"actorDisplayName", " ada"}, {"body", " hey "}}
                                 << "notifications.kind.tag" << "" << "hey" << "A";
        // With no actor, the letter comes from the server name "lab", giving "L". With no body,
        // the preview is the translated tag text.
        QTest::newRow("mention without text") << QJsonObject{{"type", "channelTag"}, {"serverName", "lab"}}
                                              << "notifications.kind.tag" << "notifications.preview.tag" << "" << "L";
        // A "preview" field is expected ahead of "body". With no actor, server or channel name,
        // the letter falls back to "M".
        QTest::newRow("preview first") << QJsonObject{{"type", "reaction"}, {"preview", "p"}, {"body", "b"}}
                                       << "notifications.kind.reaction" << "" << "p" << "M";
        // The letter comes from the channel name, and upper-casing must handle a non-ASCII first
        // letter: "ç" becomes "Ç".
        QTest::newRow("friend accepted") << QJsonObject{{"type", "friendAccepted"}, {"channelName", "çay"}}
                                         << "notifications.kind.friend" << "notifications.preview.default" << "" << "Ç";
        QTest::newRow("unknown kind") << QJsonObject{{"type", "weird"}} << "notifications.kind.default"
                                      << "notifications.preview.default" << "" << "M";
    }
    void kindPreviewAndAvatar()
    {
        QFETCH(QJsonObject, item);
        QFETCH(QString, kindKey);
        QFETCH(QString, previewKey);
        QFETCH(QString, preview);
        QFETCH(QString, letter);
        QCOMPARE(notificationEntry::kindLabelKey(item), kindKey);
        // A non-empty previewKey means the expected preview is that key's translation, not a
        // literal.
        QCOMPARE(notificationEntry::preview(item), previewKey.isEmpty() ? preview : i18n::translate(previewKey));
        QCOMPARE(notificationEntry::avatarLetter(item), letter);
    }

    void contextLine_data()
    {
        QTest::addColumn<QJsonObject>("item");
        QTest::addColumn<QString>("line");
        QTest::newRow("names in the item") << QJsonObject{{"serverName", "Lab"}, {"channelName", "general"}}
                                           << "Lab • #general";
        // A conversation name replaces the server and channel part entirely, even when a server
        // name is present.
        QTest::newRow("conversation name first") << QJsonObject{{"conversationName", "Team"}, {"serverName", "Lab"}}
                                                 << "Team";
        // Only ids are given here, so the names must come from the server and channel lists passed
        // to contextLine.
        QTest::newRow("looked up") << QJsonObject{{"serverId", "s1"}, {"channelId", "c1"}} << "Known • #random";
        // When the channel id is not in the server's channel list, only the server name is
        // expected.
        QTest::newRow("channel not found") << QJsonObject{{"serverId", "s1"}, {"channelId", "c9"}} << "Known";
        // An unmatched server id gives this fixed fallback string.
        QTest::newRow("unknown server") << QJsonObject{{"serverId", "s9"}} << "Bilinmeyen sunucu";
    }
    void contextLine()
    {
        QFETCH(QJsonObject, item);
        QFETCH(QString, line);
        // A single server "s1" named "Known", with one channel "c1" named "random", backs the
        // lookup rows.
        const QList<QJsonObject> servers{QJsonObject{{"id", "s1"}, {"name", "Known"}}};
        const QHash<QString, QList<QJsonObject>> channels{{"s1", {QJsonObject{{"id", "c1"}, {"name", "random"}}}}};
        QCOMPARE(notificationEntry::contextLine(item, servers, channels), line);
    }

    void badge()
    {
        QCOMPARE(notificationEntry::badgeText(99), QString("99"));
        // Counts above 99 are capped and shown as "99+".
        QCOMPARE(notificationEntry::badgeText(150), QString("99+"));
    }
};

QTEST_GUILESS_MAIN(TestNotificationEntryText)
#include "test_notification_entry_text.moc"
