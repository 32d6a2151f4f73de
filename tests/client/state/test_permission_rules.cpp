/*
 * Checks the permission rules and the permission vocabulary with Qt data-driven tests. Each
 * `_data` slot builds rows of JSON server, channel or member records with the expected answer, and
 * the matching slot fetches one row and compares the rule's result. The helpers let a row supply
 * an owner id or a permissions value of any JSON type, so malformed input can be tested. The
 * vocabulary tests pin the catalogue order and the translation keys it hands out. They also check
 * that every key resolves to a string in both the en and tr tables, which are read from the source
 * tree named by MIRVANE_SOURCE_DIR.
 */
#include "client/i18n/translation_tables.h"
#include "client/state/permission_rules.h"
#include "client/state/permission_vocabulary.h"

#include <QJsonArray>
#include <QSet>
#include <QTest>

using namespace mirvane;

namespace {

// Fixed ids: owner is the default ownerId of every serverWith record and me is an ordinary user,
// so a row chooses owner or non-owner behaviour by which one it passes as userId.
const QString owner = QStringLiteral("u-owner");
const QString me = QStringLiteral("u-me");

// Builds server s-1 whose currentUserPermissions may be any JSON value (a list, a single string,
// null), and whose ownerId can be overridden with null or a number to test owner matching.
QJsonObject serverWith(const QJsonValue &permissions, const QJsonValue &ownerId = owner)
{
    return {{"id", "s-1"}, {"ownerId", ownerId}, {"currentUserPermissions", permissions}};
}

// Permission lists are JSON arrays of strings; this wraps names in that shape.
QJsonArray list(const QStringList &names)
{
    return QJsonArray::fromStringList(names);
}

// Reads one table from src/client/i18n under the directory named by MIRVANE_SOURCE_DIR, so the run
// must set that variable; the isEmpty checks below catch a table that yielded nothing.
QJsonObject translationTable(const char *file)
{
    return i18n::TranslationTables::readTableFile(qEnvironmentVariable("MIRVANE_SOURCE_DIR") +
                                                  QLatin1String("/src/client/i18n/") + QLatin1String(file));
}

} // namespace

class TestPermissionRules : public QObject {
    Q_OBJECT
private slots:
    // A nickname wins only when it is a non-empty string. A null, empty or non-text nickname falls
    // back to displayName, and a record with neither field yields an empty string.
    void memberLabel_data()
    {
        QTest::addColumn<QJsonObject>("member");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nickname") << QJsonObject{{"nickname", "Nick"}, {"displayName", "Display"}} << "Nick";
        QTest::newRow("null nickname") << QJsonObject{{"nickname", QJsonValue()}, {"displayName", "Display"}}
                                       << "Display";
        QTest::newRow("empty nickname") << QJsonObject{{"nickname", ""}, {"displayName", "Display"}} << "Display";
        QTest::newRow("nickname not text") << QJsonObject{{"nickname", 7}, {"displayName", "Display"}} << "Display";
        QTest::newRow("nothing") << QJsonObject{} << "";
    }
    void memberLabel()
    {
        QFETCH(QJsonObject, member);
        QFETCH(QString, expected);
        QCOMPARE(mirvane::memberLabel(member), expected);
    }

    // The owner needs no listed permission but does need a server record: an empty object denies
    // even the owner. Anyone else needs the exact name (case-sensitive) in a JSON array whose
    // non-string entries are skipped, or Administrator in that array, which grants any name, even
    // an unknown one. A value that is not an array denies.
    void serverPermission_data()
    {
        QTest::addColumn<QJsonObject>("server");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("expected");
        const QString kick = permission::KickMembers;
        QTest::newRow("no server, even for its owner") << QJsonObject{} << owner << kick << false;
        QTest::newRow("owner with an empty list") << serverWith(list({})) << owner << kick << true;
        QTest::newRow("owner with the list missing") << QJsonObject{{"ownerId", owner}} << owner << kick << true;
        QTest::newRow("listed") << serverWith(list({kick})) << me << kick << true;
        QTest::newRow("not listed") << serverWith(list({permission::BanMembers})) << me << kick << false;
        QTest::newRow("Administrator passes all") << serverWith(list({permission::Administrator})) << me << kick
                                                  << true;
        QTest::newRow("Administrator passes unknown names")
            << serverWith(list({permission::Administrator})) << me << "SomethingNew" << true;
        QTest::newRow("names are case sensitive") << serverWith(list({"kickmembers"})) << me << kick << false;
        QTest::newRow("list not a list") << serverWith(QJsonValue(kick)) << me << kick << false;
        QTest::newRow("non-text entries skipped") << serverWith(QJsonArray{1, QJsonValue(), kick}) << me << kick
                                                  << true;
        // Without an owner on either side nobody is the owner.
        QTest::newRow("signed out, server without owner")
            << serverWith(list({}), QJsonValue()) << QString() << kick << false;
        // An ownerId that is not text matches nobody, so me with an empty list is denied.
        QTest::newRow("owner id not text") << serverWith(list({}), QJsonValue(5)) << me << kick << false;
    }
    void serverPermission()
    {
        QFETCH(QJsonObject, server);
        QFETCH(QString, userId);
        QFETCH(QString, name);
        QFETCH(bool, expected);
        // The argument order is name before userId, the reverse of the data columns.
        QCOMPARE(hasServerPermission(server, name, userId), expected);
    }

    // A channel check needs both records and reads only the channel's effectivePermissions array.
    // The server's Administrator, the channel's currentUserPermissions, and an absent or null
    // effective list each leave a non-owner denied, while the owner passes once both records
    // exist.
    void channelPermission_data()
    {
        QTest::addColumn<QJsonObject>("server");
        QTest::addColumn<QJsonObject>("channel");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("expected");
        const QString react = permission::AddReactions;
        const QString manage = permission::ManageReactions;
        // Grants only AddReactions, so ManageReactions serves as the name that is not listed.
        const QJsonObject channel{{"id", "c-1"}, {"effectivePermissions", list({react})}};
        const QJsonObject plainServer = serverWith(list({}));
        QTest::newRow("no channel, even for the owner") << plainServer << QJsonObject{} << owner << react << false;
        QTest::newRow("no server") << QJsonObject{} << channel << me << react << false;
        QTest::newRow("owner with empty lists")
            << plainServer << QJsonObject{{"id", "c-1"}, {"effectivePermissions", list({})}} << owner
            << manage << true;
        QTest::newRow("listed") << plainServer << channel << me << react << true;
        QTest::newRow("not listed") << plainServer << channel << me << manage << false;
        QTest::newRow("Administrator in the channel list")
            << plainServer << QJsonObject{{"id", "c-1"}, {"effectivePermissions", list({permission::Administrator})}}
            << me << manage << true;
        // The channel check reads the channel's list only.
        QTest::newRow("Administrator only in the server list")
            << serverWith(list({permission::Administrator})) << channel << me << manage << false;
        QTest::newRow("not the current-user list")
            << plainServer << QJsonObject{{"id", "c-1"}, {"currentUserPermissions", list({react})}} << me << react
            << false;
        QTest::newRow("effective list absent") << plainServer << QJsonObject{{"id", "c-1"}} << me << react << false;
        QTest::newRow("effective list null")
            << plainServer << QJsonObject{{"id", "c-1"}, {"effectivePermissions", QJsonValue()}} << me << react
            << false;
    }
    void channelPermission()
    {
        QFETCH(QJsonObject, server);
        QFETCH(QJsonObject, channel);
        QFETCH(QString, userId);
        QFETCH(QString, name);
        QFETCH(bool, expected);
        // Same order as the server check: name, then userId.
        QCOMPARE(hasChannelPermission(server, channel, name, userId), expected);
    }

    // The catalogue must list exactly these 25 names in this order. findPermission matches names
    // exactly, so a lower-case name or an empty string returns null.
    void catalogueOrderAndKeys()
    {
        const QStringList expectedOrder{
            "Administrator",   "ManageServerSettings", "CreateInvites",  "ManageInvites",      "CreateChannels",
            "EditChannels",    "DeleteChannels",       "ManageChannelOrder", "ManageRoles",    "KickMembers",
            "MuteMembers",     "MoveMembers",          "ManageMessages", "AddReactions",       "ManageReactions",
            "ManageCustomEmoji", "UseExternalEmoji",   "BanMembers",     "TimeoutMembers",     "ViewChannel",
            "SendMessages",    "ReadMessageHistory",   "Connect",        "Speak",              "Stream"};
        QStringList names;
        for (const PermissionInfo &info : permissionCatalogue())
            names.append(info.name);
        QCOMPARE(names, expectedOrder);

        const PermissionInfo *admin = findPermission(QStringLiteral("Administrator"));
        QVERIFY(admin);
        // Keys take the form serverPermissions.<name with a lower-case first letter>.label and
        // .description, as Administrator and ManageCustomEmoji both show.
        QCOMPARE(admin->labelKey, QStringLiteral("serverPermissions.administrator.label"));
        QCOMPARE(admin->descriptionKey, QStringLiteral("serverPermissions.administrator.description"));
        QCOMPARE(findPermission(QStringLiteral("ManageCustomEmoji"))->labelKey,
                 QStringLiteral("serverPermissions.manageCustomEmoji.label"));
        QVERIFY(!findPermission(QStringLiteral("administrator")));
        QVERIFY(!findPermission(QString()));
    }

    // Every key the vocabulary hands to views exists in both translation tables.
    void keysExistInBothTables()
    {
        const QJsonObject en = translationTable("en.json");
        const QJsonObject tr = translationTable("tr.json");
        QVERIFY(!en.isEmpty());
        QVERIFY(!tr.isEmpty());
        QStringList keys;
        for (const PermissionInfo &info : permissionCatalogue())
            keys << info.labelKey << info.descriptionKey;
        for (const PermissionGroup &group : permissionGroups())
            keys << group.titleKey << group.bodyKey;
        // Each key is checked in both tables, and the key is passed as the failure message, so a
        // missing translation reports its key.
        for (const QString &key : keys) {
            QVERIFY2(en.value(key).isString(), qPrintable(key));
            QVERIFY2(tr.value(key).isString(), qPrintable(key));
        }
        // A known English value checks that en.json itself was read, not just that some non-empty
        // table came back.
        QCOMPARE(en.value(QStringLiteral("serverPermissions.manageServerSettings.label")).toString(),
                 QStringLiteral("Server settings"));
    }

    // Group ids come in a fixed order, and the moderation group (index 2) holds its names in a
    // fixed order. No name appears twice, the grouped total equals the catalogue size, and each
    // grouped name is found in the catalogue. Together these mean every catalogue entry belongs to
    // exactly one group.
    void groupsHoldEveryPermissionOnce()
    {
        QStringList ids;
        QStringList grouped;
        for (const PermissionGroup &group : permissionGroups()) {
            ids.append(group.id);
            grouped.append(group.names);
        }
        QCOMPARE(ids, (QStringList{"server", "invites", "moderation", "reactions", "channel"}));
        QCOMPARE(permissionGroups().at(2).names,
                 (QStringList{"KickMembers", "MuteMembers", "BanMembers", "TimeoutMembers", "ManageMessages",
                              "MoveMembers"}));
        QCOMPARE(permissionGroups().at(0).titleKey, QStringLiteral("serverSettings.permissions.group.server.title"));
        // A set drops repeats, so a size smaller than the list means a name appears in two groups.
        QCOMPARE(QSet<QString>(grouped.cbegin(), grouped.cend()).size(), grouped.size());
        QCOMPARE(grouped.size(), permissionCatalogue().size());
        for (const QString &name : grouped)
            QVERIFY2(findPermission(name), qPrintable(name));
    }
};

// Runs the slots without a GUI application; the .moc include provides the meta-object code for the
// Q_OBJECT class defined in this .cpp.
QTEST_GUILESS_MAIN(TestPermissionRules)
#include "test_permission_rules.moc"
