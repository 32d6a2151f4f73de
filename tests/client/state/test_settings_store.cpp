/*
 * Checks how SettingsStore keeps user preferences in a KeyValueStorage. The stored form is one
 * JSON object under SettingsStore::storageKey, holding a "version" of 0 and a "state" object with
 * ten members. The tests seed or read that text directly, and build a second store over the same
 * storage to simulate a restart. They cover: the defaults; the clamping, rounding and pruning of
 * per-server member volumes and mute lists; which setters emit signals; how malformed or foreign
 * stored text is read at start; and storage that cannot be used at all.
 */
#include "client/session/key_value_storage.h"
#include "client/state/settings_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <limits>

using namespace mirvane;

namespace {

// Raw storage key the store reads and writes, so the tests can seed or inspect the persisted text
// themselves.
const QString kKey = QString::fromLatin1(SettingsStore::storageKey);

// Parses the persisted text into an object. When nothing was stored, the empty fallback string
// fails to parse and yields an empty object, so the lookups that follow read undefined values
// instead of throwing.
QJsonObject storedForm(const KeyValueStorage &storage)
{
    return QJsonDocument::fromJson(storage.get(kKey).value_or(QString()).toUtf8()).object();
}

// Storage that cannot be reached at all.
class UnreachableStorage final : public KeyValueStorage {
public:
    // Always reports no stored value, so a store built over it starts from defaults.
    std::optional<QString> get(const QString &) const override { return std::nullopt; }
    // Counts every attempted write. Because isAvailable is false, the test expects the store never
    // to call this.
    bool set(const QString &, const QString &) override
    {
        ++writes;
        return false;
    }
    void remove(const QString &) override {}
    // The flag the store checks before writing. The test expects a warning each time it is false.
    bool isAvailable() const override { return false; }
    // Read by unreachableStorageWorksInMemory, where it must stay 0.
    int writes = 0;
};

} // namespace

class TestSettingsStore : public QObject {
    Q_OBJECT
private slots:
    void defaults()
    {
        // Fresh in-memory storage with no entry under kKey, so every getter below reads its
        // built-in default.
        MemoryKeyValueStorage storage;
        SettingsStore store(&storage);
        QCOMPARE(store.localePreference(), QStringLiteral("system"));
        QVERIFY(store.micDeviceId().isNull());
        QVERIFY(store.outputDeviceId().isNull());
        QCOMPARE(store.noiseSuppressionEnabled(), true);
        QCOMPARE(store.inputGain(), 100.0);
        QCOMPARE(store.outputVolume(), 100.0);
        QVERIFY(store.localMutedUsersByServer().isEmpty());
        QVERIFY(store.memberVolumesByServer().isEmpty());
        QCOMPARE(store.voiceActivationMode(), QStringLiteral("open-mic"));
        QCOMPARE(store.pushToTalkShortcut(), QStringLiteral("Alt+Shift+V"));
        QCOMPARE(store.pushToTalkRegistrationStatus(), QStringLiteral("idle"));
        QVERIFY(store.pushToTalkRegistrationError().isNull());
        // Nothing is written until something changes.
        QVERIFY(!storage.get(kKey).has_value());
    }

    // Each row sets one member volume. "stored" is what the persisted map should then hold for
    // that member; undefined means no entry.
    void memberVolume_data()
    {
        QTest::addColumn<double>("volume");
        QTest::addColumn<QJsonValue>("stored"); // undefined: no entry
        // A volume equal to the default of 100 is kept as no entry, not as an explicit 100.
        QTest::newRow("100 removes") << 100.0 << QJsonValue(QJsonValue::Undefined);
        // Values above 200 are clamped to 200.
        QTest::newRow("250 -> 200") << 250.0 << QJsonValue(200);
        // Values below 0 are clamped to 0.
        QTest::newRow("-5 -> 0") << -5.0 << QJsonValue(0);
        // Kept as a whole number: 42.6 rounds to 43.
        QTest::newRow("rounded") << 42.6 << QJsonValue(43);
        // Rounding happens before the default check: 99.6 becomes 100, so the entry is dropped, as
        // in the first row.
        QTest::newRow("99.6 rounds to 100") << 99.6 << QJsonValue(QJsonValue::Undefined);
        // A non-finite volume leaves no entry, so the getter falls back to 100.
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << QJsonValue(QJsonValue::Undefined);
    }

    // Seeds an unrelated entry on the same server (s1/other) and the same user on another server
    // (s2/u1). This proves that setting s1/u1 changes only that one key, and that removing it does
    // not drop the rest of server s1.
    void memberVolume()
    {
        QFETCH(double, volume);
        QFETCH(QJsonValue, stored);
        MemoryKeyValueStorage storage;
        SettingsStore store(&storage);
        store.setMemberVolume(QStringLiteral("s1"), QStringLiteral("other"), 50);
        store.setMemberVolume(QStringLiteral("s2"), QStringLiteral("u1"), 150);
        store.setMemberVolume(QStringLiteral("s1"), QStringLiteral("u1"), volume);
        const QJsonObject byServer = store.memberVolumesByServer();
        QCOMPARE(byServer.value(QStringLiteral("s1")).toObject().value(QStringLiteral("u1")), stored);
        QCOMPARE(byServer.value(QStringLiteral("s1")).toObject().value(QStringLiteral("other")), QJsonValue(50));
        // Where no entry is stored, the getter answers the default of 100. Otherwise it answers
        // the stored number.
        QCOMPARE(store.memberVolume(QStringLiteral("s1"), QStringLiteral("u1")),
                 stored.isUndefined() ? 100.0 : stored.toDouble());
        // The persisted map must equal the in-memory map after every change, including when an
        // entry is removed.
        QCOMPARE(storedForm(storage).value(QStringLiteral("state")).toObject().value(QStringLiteral("memberVolumesByServer")).toObject(),
                 byServer);
    }

    // When a server's last member entry returns to 100, the server key itself is removed, so the
    // map never holds empty per-server objects.
    void memberVolumeMapsDropEmptyServers()
    {
        MemoryKeyValueStorage storage;
        SettingsStore store(&storage);
        store.setMemberVolume(QStringLiteral("s1"), QStringLiteral("u1"), 30);
        QVERIFY(store.memberVolumesByServer().contains(QStringLiteral("s1")));
        store.setMemberVolume(QStringLiteral("s1"), QStringLiteral("u1"), 100);
        QVERIFY(store.memberVolumesByServer().isEmpty());
        // An unknown server and user read the default volume, not zero.
        QCOMPARE(store.memberVolume(QStringLiteral("unknown"), QStringLiteral("u1")), 100.0);
    }

    void localMutes()
    {
        MemoryKeyValueStorage storage;
        SettingsStore store(&storage);
        // Counts only real changes to the mute map.
        QSignalSpy spy(&store, &SettingsStore::localMutedUsersByServerChanged);
        store.setMemberLocallyMuted(QStringLiteral("s1"), QStringLiteral("u1"), true);
        store.setMemberLocallyMuted(QStringLiteral("s1"), QStringLiteral("u2"), true);
        // Muting a user who is already muted adds nothing and emits nothing, which is why the spy
        // ends at 2, not 3.
        store.setMemberLocallyMuted(QStringLiteral("s1"), QStringLiteral("u1"), true); // no duplicate, no signal
        // Users are kept as an array in the order they were first muted.
        QCOMPARE(store.localMutedUsersByServer().value(QStringLiteral("s1")).toArray(),
                 (QJsonArray{QStringLiteral("u1"), QStringLiteral("u2")}));
        QCOMPARE(spy.count(), 2);
        QVERIFY(store.isMemberLocallyMuted(QStringLiteral("s1"), QStringLiteral("u2")));
        // Mutes are per server: u2 muted on s1 is not muted on s2.
        QVERIFY(!store.isMemberLocallyMuted(QStringLiteral("s2"), QStringLiteral("u2")));

        // Unmuting both users empties s1's list, and the server key is then dropped, both in
        // memory and in the persisted object.
        store.setMemberLocallyMuted(QStringLiteral("s1"), QStringLiteral("u1"), false);
        store.setMemberLocallyMuted(QStringLiteral("s1"), QStringLiteral("u2"), false);
        QVERIFY(!store.localMutedUsersByServer().contains(QStringLiteral("s1")));
        QVERIFY(storedForm(storage).value(QStringLiteral("state")).toObject()
                    .value(QStringLiteral("localMutedUsersByServer")).toObject().isEmpty());
        // Unmuting a user on a server with no list is a no-op and must not create an empty entry.
        store.setMemberLocallyMuted(QStringLiteral("s3"), QStringLiteral("u1"), false); // nothing to remove
        QVERIFY(store.localMutedUsersByServer().isEmpty());
    }

    // Eight distinct setters are called, plus one repeat of the locale. Each setter that changes a
    // value emits its own signal and also the shared "changed" signal.
    void everyChangeIsPersistedAndSignalled()
    {
        MemoryKeyValueStorage storage;
        SettingsStore store(&storage);
        QSignalSpy any(&store, &SettingsStore::changed);
        QSignalSpy locale(&store, &SettingsStore::localePreferenceChanged);
        QSignalSpy mic(&store, &SettingsStore::micDeviceIdChanged);
        store.setLocalePreference(QStringLiteral("tr"));
        // Same value again: no signal and no write, so locale.count() stays 1.
        store.setLocalePreference(QStringLiteral("tr"));
        store.setMicDeviceId(QStringLiteral("mic-1"));
        store.setOutputDeviceId(QStringLiteral("out-1"));
        store.setNoiseSuppressionEnabled(false);
        store.setInputGain(150);
        store.setOutputVolume(40);
        store.setVoiceActivationMode(QStringLiteral("push-to-talk"));
        store.setPushToTalkShortcut(QStringLiteral("Ctrl+B"));
        QCOMPARE(locale.count(), 1);
        QCOMPARE(mic.count(), 1);
        // Nine setter calls minus the repeated locale gives 8.
        QCOMPARE(any.count(), 8);

        const QJsonObject form = storedForm(storage);
        // The persisted form always carries version 0 beside the state.
        QCOMPARE(form.value(QStringLiteral("version")), QJsonValue(0));
        const QJsonObject state = form.value(QStringLiteral("state")).toObject();
        // All ten state members are written, including those still at their defaults, not only the
        // ones changed.
        QCOMPARE(state.keys().size(), 10);
        QCOMPARE(state.value(QStringLiteral("localePreference")), QJsonValue(QStringLiteral("tr")));
        QCOMPARE(state.value(QStringLiteral("micDeviceId")), QJsonValue(QStringLiteral("mic-1")));
        QCOMPARE(state.value(QStringLiteral("noiseSuppressionEnabled")), QJsonValue(false));
        QCOMPARE(state.value(QStringLiteral("inputGain")), QJsonValue(150));
        QCOMPARE(state.value(QStringLiteral("pushToTalkShortcut")), QJsonValue(QStringLiteral("Ctrl+B")));

        // A null device id goes back to the system default and is stored as null.
        store.setMicDeviceId(QString());
        // A null id reads back as null, not as an empty string, and is persisted as JSON null.
        QVERIFY(store.micDeviceId().isNull());
        QVERIFY(storedForm(storage).value(QStringLiteral("state")).toObject().value(QStringLiteral("micDeviceId")).isNull());

        // Values survive a restart.
        SettingsStore again(&storage);
        QCOMPARE(again.localePreference(), QStringLiteral("tr"));
        QCOMPARE(again.outputDeviceId(), QStringLiteral("out-1"));
        QCOMPARE(again.noiseSuppressionEnabled(), false);
        QCOMPARE(again.outputVolume(), 40.0);
        QCOMPARE(again.voiceActivationMode(), QStringLiteral("push-to-talk"));
    }

    // Registration status and error are runtime-only. They change in memory and emit signals, but
    // never touch the persisted text.
    void registrationStateIsNotPersisted()
    {
        MemoryKeyValueStorage storage;
        SettingsStore store(&storage);
        // Forces one write so there is a persisted text to compare against.
        store.setInputGain(120);
        const QString before = storage.get(kKey).value();
        QSignalSpy status(&store, &SettingsStore::pushToTalkRegistrationStatusChanged);
        QSignalSpy error(&store, &SettingsStore::pushToTalkRegistrationErrorChanged);
        store.setPushToTalkRegistrationState(QStringLiteral("error"), QStringLiteral("taken"));
        QCOMPARE(store.pushToTalkRegistrationStatus(), QStringLiteral("error"));
        QCOMPARE(store.pushToTalkRegistrationError(), QStringLiteral("taken"));
        QCOMPARE(storage.get(kKey).value(), before);
        store.setPushToTalkRegistrationState(QStringLiteral("registered"));
        // Setting a status without an error clears the previous error to null.
        QVERIFY(store.pushToTalkRegistrationError().isNull());
        // Each call changed both values (error, then registered; taken, then null), so each spy
        // counts 2.
        QCOMPARE(status.count(), 2);
        QCOMPARE(error.count(), 2);

        // Even a stored copy of them is ignored at start.
        storage.set(kKey, QStringLiteral(R"({"state":{"pushToTalkRegistrationStatus":"error","pushToTalkRegistrationError":"x"},"version":0})"));
        // Fresh store over text that contains the runtime-only members still starts at "idle" with
        // a null error.
        SettingsStore again(&storage);
        QCOMPARE(again.pushToTalkRegistrationStatus(), QStringLiteral("idle"));
        QVERIFY(again.pushToTalkRegistrationError().isNull());
    }

    // What a stored value does at start. Stored values are taken as they are; a value of the
    // wrong type stays in the state (and is written back) but the typed getters read the default.
    void storedInput_data()
    {
        // Raw text placed under kKey before the store is built.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("outputDevice");
        QTest::addColumn<double>("inputGain");
        QTest::addColumn<bool>("noiseSuppression");
        QTest::addColumn<double>("memberVolume");
        QTest::addColumn<bool>("muted");
        QTest::addColumn<QString>("logged"); // an error that must be logged, if any

        // A complete, valid form: every member present is applied, and an absent outputDeviceId
        // keeps its null default.
        QTest::newRow("missing outputDeviceId keeps null, rest applied")
            << R"({"state":{"localePreference":"en","micDeviceId":"m","inputGain":150,"noiseSuppressionEnabled":false,
                  "memberVolumesByServer":{"s":{"u":30}},"localMutedUsersByServer":{"s":["u"]}},"version":0})"
            << "en" << QString() << 150.0 << false << 30.0 << true << QString();
        // A form with no "version" member is still accepted and its state read.
        QTest::newRow("no version member is read")
            << R"({"state":{"localePreference":"tr"}})" << "tr" << QString() << 100.0 << true << 100.0 << false << QString();
        // Any version other than 0 discards the whole state and logs a critical message, so even
        // the valid localePreference is ignored.
        QTest::newRow("another version keeps defaults")
            << R"({"state":{"localePreference":"en","inputGain":10},"version":1})" << "system" << QString() << 100.0 << true << 100.0 << false << QString("another version");
        // The version must be the number 0. The text "0" counts as another version.
        QTest::newRow("version as text keeps defaults")
            << R"({"state":{"localePreference":"en"},"version":"0"})" << "system" << QString() << 100.0 << true << 100.0 << false << QString("another version");
        // Text that is not JSON is logged and leaves all defaults in place.
        QTest::newRow("not JSON") << "{not json" << "system" << QString() << 100.0 << true << 100.0 << false << QString("not a JSON object");
        // Valid JSON that is not an object is rejected the same way as unparseable text.
        QTest::newRow("JSON array") << "[1,2]" << "system" << QString() << 100.0 << true << 100.0 << false << QString("not a JSON object");
        // A version-0 form whose state is not an object is logged and ignored.
        QTest::newRow("state not an object") << R"({"state":"x","version":0})" << "system" << QString() << 100.0 << true << 100.0 << false << QString("state is not an object");
        // Each member holds a value of the wrong type. Nothing is logged, and each getter answers
        // its default. A mute entry that is a string rather than an array counts as not muted.
        QTest::newRow("wrong types read as defaults")
            << R"({"state":{"localePreference":5,"outputDeviceId":{"a":1},"inputGain":"loud","noiseSuppressionEnabled":"no",
                  "memberVolumesByServer":{"s":{"u":"quiet"}},"localMutedUsersByServer":{"s":"u"}},"version":0})"
            << "system" << QString() << 100.0 << true << 100.0 << false << QString();
        // Maps of the wrong outer shape are tolerated silently and read as empty.
        QTest::newRow("wrongly shaped maps") << R"({"state":{"memberVolumesByServer":[1],"localMutedUsersByServer":7},"version":0})"
                                             << "system" << QString() << 100.0 << true << 100.0 << false << QString();
        // The stored 900 is not rewritten at start, but memberVolume clamps it to 200 when read.
        QTest::newRow("stored volume outside 0..200 plays clamped")
            << R"({"state":{"memberVolumesByServer":{"s":{"u":900}}},"version":0})" << "system" << QString() << 100.0 << true << 200.0 << false << QString();
        // Unknown members such as theme do not stop the known ones from being read.
        QTest::newRow("unknown members ignored")
            << R"({"state":{"outputDeviceId":"spk","theme":"dark"},"version":0})" << "system" << "spk" << 100.0 << true << 100.0 << false << QString();
    }

    void storedInput()
    {
        QFETCH(QString, stored);
        QFETCH(QString, locale);
        QFETCH(QString, outputDevice);
        QFETCH(double, inputGain);
        QFETCH(bool, noiseSuppression);
        QFETCH(double, memberVolume);
        QFETCH(bool, muted);
        QFETCH(QString, logged);
        MemoryKeyValueStorage storage;
        storage.set(kKey, stored);
        // Declares the expected critical message before the constructor logs it. The text is
        // escaped so it matches literally, not as a pattern.
        if (!logged.isEmpty())
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QRegularExpression::escape(logged)));
        SettingsStore store(&storage);
        QCOMPARE(store.localePreference(), locale);
        QCOMPARE(store.outputDeviceId(), outputDevice);
        // QString equality treats null and empty as equal, so null-ness is compared separately.
        QCOMPARE(store.outputDeviceId().isNull(), outputDevice.isNull());
        QCOMPARE(store.inputGain(), inputGain);
        QCOMPARE(store.noiseSuppressionEnabled(), noiseSuppression);
        QCOMPARE(store.memberVolume(QStringLiteral("s"), QStringLiteral("u")), memberVolume);
        QCOMPARE(store.isMemberLocallyMuted(QStringLiteral("s"), QStringLiteral("u")), muted);

        // Actions on top of whatever was stored work and leave a well-formed persisted form.
        store.setMemberLocallyMuted(QStringLiteral("s"), QStringLiteral("v"), true);
        // Writes on top of the loaded state must work even when the stored maps were malformed.
        store.setMemberVolume(QStringLiteral("s"), QStringLiteral("v"), 20);
        QVERIFY(store.isMemberLocallyMuted(QStringLiteral("s"), QStringLiteral("v")));
        QCOMPARE(store.memberVolume(QStringLiteral("s"), QStringLiteral("v")), 20.0);
        const QJsonObject form = storedForm(storage);
        QCOMPARE(form.value(QStringLiteral("version")), QJsonValue(0));
        // After those writes the persisted form again has version 0 and ten state members, the
        // same count as a fresh store. This holds whether the start text was broken, foreign or
        // carried extra members.
        QCOMPARE(form.value(QStringLiteral("state")).toObject().keys().size(), 10);
    }

    // Runs once with storage that reports itself unavailable, and once with no storage. In both
    // cases the store must keep working from memory.
    void unreachableStorageWorksInMemory()
    {
        for (bool withStorage : {true, false}) {
            UnreachableStorage storage;
            // One warning is expected from the constructor, then one from each of the two setters
            // below, so an unavailable store warns on every attempted save.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("\\[settings\\] persistent storage unavailable")));
            SettingsStore store(withStorage ? &storage : nullptr);
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("\\[settings\\] persistent storage unavailable")));
            store.setLocalePreference(QStringLiteral("en"));
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("\\[settings\\] persistent storage unavailable")));
            store.setMemberVolume(QStringLiteral("s"), QStringLiteral("u"), 10);
            QCOMPARE(store.localePreference(), QStringLiteral("en"));
            QCOMPARE(store.memberVolume(QStringLiteral("s"), QStringLiteral("u")), 10.0);
            // Proves the store checked isAvailable and never called set. In the nullptr pass the
            // object is simply unused.
            QCOMPARE(storage.writes, 0);
        }
    }
};

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "test_settings_store.moc"
