// The connection badges, the card state, the card colour and the place label of a
// conversation, as the voice stage and the user panel show them.
#include "client/views/voice_display_rules.h"

#include <QJsonArray>
#include <QTest>

using namespace mirvane;
using voicedisplay::ConnectionBadge;

// Registers std::optional<int> with Qt's meta-type system, so that QTest::addColumn and QFETCH can
// carry the latency column, where an empty optional means no measurement yet.
Q_DECLARE_METATYPE(std::optional<int>)

class TestVoiceDisplayRules : public QObject {
    Q_OBJECT
private slots:
    // The rows come in pairs around each limit (80/81, 140/141, 220/221). That pins the limits as
    // inclusive: 80 ms still gives four bars, and 81 ms drops to three. A connected hub with no
    // latency shows three bars and the bare text without a number.
    void hubBadge_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<std::optional<int>>("latency");
        QTest::addColumn<int>("bars");
        QTest::addColumn<QString>("tone");
        QTest::addColumn<QString>("text");
        // An empty optional stands for a latency that has not been measured.
        const std::optional<int> none;
        // A latency of 30 is passed while disconnected to show that latency is ignored outside the
        // connected state. The badge keeps four bars and switches only the tone and text.
        QTest::newRow("disconnected") << "disconnected" << std::optional<int>(30) << 4 << "offline" << "Ping • bağlantı yok";
        QTest::newRow("failed") << "error" << none << 4 << "offline" << "Ping • bağlantı yok";
        // Connecting shows zero bars even though a latency is known.
        QTest::newRow("connecting") << "connecting" << std::optional<int>(30) << 0 << "neutral" << "Ping • bağlanıyor";
        QTest::newRow("unknown latency") << "connected" << none << 3 << "live" << "Ping";
        QTest::newRow("0 ms") << "connected" << std::optional<int>(0) << 4 << "live" << "Ping • 0 ms";
        QTest::newRow("80 ms") << "connected" << std::optional<int>(80) << 4 << "live" << "Ping • 80 ms";
        QTest::newRow("81 ms") << "connected" << std::optional<int>(81) << 3 << "live" << "Ping • 81 ms";
        QTest::newRow("140 ms") << "connected" << std::optional<int>(140) << 3 << "live" << "Ping • 140 ms";
        QTest::newRow("141 ms") << "connected" << std::optional<int>(141) << 2 << "live" << "Ping • 141 ms";
        QTest::newRow("220 ms") << "connected" << std::optional<int>(220) << 2 << "live" << "Ping • 220 ms";
        QTest::newRow("221 ms") << "connected" << std::optional<int>(221) << 1 << "live" << "Ping • 221 ms";
    }
    // The whole ConnectionBadge is compared at once, so bars, tone and text must all match. The
    // extra parentheses keep the commas of the braced initializer from splitting QCOMPARE's macro
    // arguments.
    void hubBadge()
    {
        QFETCH(QString, status);
        QFETCH(std::optional<int>, latency);
        QFETCH(int, bars);
        QFETCH(QString, tone);
        QFETCH(QString, text);
        QCOMPARE(voicedisplay::hubBadge(status, latency), (ConnectionBadge{bars, tone, text}));
    }

    // An empty scope means there is no session, which wins over any quality. Connecting wins over
    // quality as well. Known qualities map to bars: excellent 4, good 3, poor 2. A lost connection
    // shows four bars in the offline tone. Any other quality falls to one neutral bar.
    void voiceBadge_data()
    {
        QTest::addColumn<QString>("scope");
        QTest::addColumn<bool>("connecting");
        QTest::addColumn<QString>("quality");
        QTest::addColumn<int>("bars");
        QTest::addColumn<QString>("tone");
        QTest::addColumn<QString>("text");
        QTest::newRow("no session") << "" << false << "excellent" << 0 << "neutral" << "Ses sunucusu • bağlı değil";
        QTest::newRow("connecting") << "channel" << true << "excellent" << 0 << "neutral" << "Ses sunucusu • bağlanıyor";
        QTest::newRow("excellent") << "channel" << false << "excellent" << 4 << "live" << "Ses sunucusu • çok iyi";
        QTest::newRow("good") << "channel" << false << "good" << 3 << "live" << "Ses sunucusu • iyi";
        QTest::newRow("poor") << "channel" << false << "poor" << 2 << "live" << "Ses sunucusu • zayıf";
        QTest::newRow("lost") << "channel" << false << "lost" << 4 << "offline" << "Ses sunucusu • bağlantı koptu";
        QTest::newRow("unknown") << "channel" << false << "unknown" << 1 << "neutral" << "Ses sunucusu • ölçülüyor";
        // The match is case-sensitive: "Excellent" is not "excellent" and lands in the unknown
        // case.
        QTest::newRow("unexpected") << "channel" << false << "Excellent" << 1 << "neutral" << "Ses sunucusu • ölçülüyor";
        // The scope changes only the text prefix; bars and tone follow the quality as they do for
        // a channel.
        QTest::newRow("conversation") << "conversation" << false << "good" << 3 << "live" << "Sesli sohbet • iyi";
        QTest::newRow("conversation lost") << "conversation" << false << "lost" << 4 << "offline"
                                           << "Sesli sohbet • bağlantı koptu";
    }
    void voiceBadge()
    {
        QFETCH(QString, scope);
        QFETCH(bool, connecting);
        QFETCH(QString, quality);
        QFETCH(int, bars);
        QFETCH(QString, tone);
        QFETCH(QString, text);
        QCOMPARE(voicedisplay::voiceBadge(scope, connecting, quality), (ConnectionBadge{bars, tone, text}));
    }

    // Local mute ranks above microphone off, which ranks above speaking. The card shows speaking
    // only when the user speaks and neither mute applies, so a speaking user with the microphone
    // off is shown as not speaking.
    void cardState_data()
    {
        QTest::addColumn<bool>("speaking");
        QTest::addColumn<bool>("muted");
        QTest::addColumn<bool>("locallyMuted");
        QTest::addColumn<bool>("shownSpeaking");
        QTest::addColumn<QString>("key");
        QTest::newRow("speaking") << true << false << false << true << "voice.view.stateSpeaking";
        QTest::newRow("speaking, locally muted") << true << false << true << false << "voice.view.stateLocallyMuted";
        QTest::newRow("speaking, microphone off") << true << true << false << false << "voice.view.stateMicOff";
        // When both mutes apply, the locally muted key wins.
        QTest::newRow("locally muted and microphone off") << false << true << true << false << "voice.view.stateLocallyMuted";
        QTest::newRow("microphone off") << false << true << false << false << "voice.view.stateMicOff";
        QTest::newRow("listening") << false << false << false << false << "voice.view.stateReady";
    }
    void cardState()
    {
        QFETCH(bool, speaking);
        QFETCH(bool, muted);
        QFETCH(bool, locallyMuted);
        QFETCH(bool, shownSpeaking);
        QFETCH(QString, key);
        const voicedisplay::CardState state = voicedisplay::cardState(speaking, muted, locallyMuted);
        QCOMPARE(state.speaking, shownSpeaking);
        QCOMPARE(state.stateKey, key);
    }

    // Expected colours worked out independently with the hash in double arithmetic; the
    // all-"f" id grows past 32 bits, where wrapping every step would pick another colour.
    void avatarColor_data()
    {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("colour");
        // Even an empty id yields a colour, so a card always gets a background.
        QTest::newRow("empty") << "" << "#4b8eff";
        QTest::newRow("one letter") << "a" << "#5a78c9";
        QTest::newRow("short") << "u-ann" << "#516ca8";
        QTest::newRow("uuid") << "3f2b8c1e-9d4a-4e6b-a1c2-7f8e9d0a1b2c" << "#44629d";
        // This id and the uuid row above are expected to give the same colour.
        QTest::newRow("past 32 bits") << "ffffffff-ffff-ffff-ffff-ffffffffffff" << "#44629d";
        // The non-ASCII and surrogate-pair rows fix how characters outside ASCII feed the hash. A
        // change in whether code units or code points are read would change these colours.
        QTest::newRow("non-ASCII") << "Işık-ğüş" << "#516ca8";
        QTest::newRow("surrogate pair") << "😀x" << "#5a78c9";
    }
    void avatarColor()
    {
        QFETCH(QString, userId);
        QFETCH(QString, colour);
        QCOMPARE(voicedisplay::avatarColor(userId), colour);
    }

    // Leading whitespace is skipped before the first character is taken and uppercased. "ışık"
    // gives "I", and the emoji surrogate pair is returned whole instead of half of it. A name that
    // is all whitespace falls back to "?".
    void initial()
    {
        QCOMPARE(voicedisplay::initialOf(QStringLiteral("  ann")), QStringLiteral("A"));
        QCOMPARE(voicedisplay::initialOf(QStringLiteral("ışık")), QStringLiteral("I"));
        QCOMPARE(voicedisplay::initialOf(QStringLiteral("😀 party")), QStringLiteral("😀"));
        QCOMPARE(voicedisplay::initialOf(QStringLiteral("   ")), QStringLiteral("?"));
    }

    // A non-blank name is used trimmed. A null or blank name falls back to the first three members
    // joined by ", ", so four members give "A, B, C". No members, a missing members key, or
    // members that are not an array all give the fixed fallback text.
    void conversationLabel_data()
    {
        // A null displayName keeps the key with a JSON null value rather than dropping it, so the
        // fallback to username is tested against an explicit null.
        const auto member = [](const char *displayName, const char *username) {
            return QJsonObject{{QStringLiteral("displayName"), displayName ? QJsonValue(QString::fromUtf8(displayName)) : QJsonValue()},
                               {QStringLiteral("username"), QString::fromUtf8(username)}};
        };
        const QJsonArray four{member("A", "a"), member("B", "b"), member("C", "c"), member("D", "d")};
        QTest::addColumn<QJsonObject>("summary");
        QTest::addColumn<QString>("label");
        QTest::newRow("named") << QJsonObject{{QStringLiteral("name"), QStringLiteral("  Crew  ")}, {QStringLiteral("members"), four}}
                               << "Crew";
        QTest::newRow("unnamed group of four")
            << QJsonObject{{QStringLiteral("name"), QJsonValue::Null}, {QStringLiteral("members"), four}} << "A, B, C";
        QTest::newRow("blank name") << QJsonObject{{QStringLiteral("name"), QStringLiteral("   ")}, {QStringLiteral("members"), four}}
                                    << "A, B, C";
        QTest::newRow("username when no display name")
            << QJsonObject{{QStringLiteral("members"), QJsonArray{member(nullptr, "deniz"), member("Ann", "ann")}}}
            << "deniz, Ann";
        QTest::newRow("no members") << QJsonObject{{QStringLiteral("members"), QJsonArray{}}} << "Sesli sohbet";
        QTest::newRow("unknown conversation") << QJsonObject{} << "Sesli sohbet";
        QTest::newRow("members not a list") << QJsonObject{{QStringLiteral("members"), QStringLiteral("A")}}
                                            << "Sesli sohbet";
    }
    void conversationLabel()
    {
        QFETCH(QJsonObject, summary);
        QFETCH(QString, label);
        QCOMPARE(voicedisplay::conversationLabel(summary), label);
    }
};

// The tests run under a QCoreApplication without a GUI. The .moc include is required because the
// Q_OBJECT test class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestVoiceDisplayRules)
#include "test_voice_display_rules.moc"
