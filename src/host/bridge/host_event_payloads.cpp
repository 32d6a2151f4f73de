/*
 * Builds the ordered payloads of tray, update and deep-link events and the update-info record.
 * Each builder fixes its member list, and orNull turns absent optionals into JSON null, so the
 * client sees the same keys in the same order.
 */
#include "host/bridge/host_event_payloads.h"

#include "client/host/host_protocol.h"

namespace mirvane {

namespace {

QJsonValue orNull(const std::optional<QString> &text)
{
    // Mapping nullopt to null, rather than leaving the key out, keeps every member present.
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// qint64 keeps large sizes written as integers rather than in exponent form.
QJsonValue orNull(std::optional<qint64> number)
{
    return number ? QJsonValue(*number) : QJsonValue(QJsonValue::Null);
}

OrderedJsonObject trayAction(QLatin1String kind, const QJsonValue &presence)
{
    // kind comes first, then presence; logout passes null so the presence key still appears.
    return OrderedJsonObject().add(QStringLiteral("kind"), QString(kind)).add(QStringLiteral("presence"), presence);
}

OrderedJsonObject updatePayload(QLatin1String kind, const std::optional<QString> &version,
                                std::optional<qint64> contentLength, std::optional<qint64> chunkLength,
                                std::optional<qint64> downloadedBytes)
{
    // Every update phase has these five members in this order; updateProgressPayload(v, 1000, 200,
    // 600), for example, gives contentLength 1000, chunkLength 200 and downloadedBytes 600, with
    // version as given or null.
    return OrderedJsonObject()
        .add(QStringLiteral("kind"), QString(kind))
        .add(QStringLiteral("version"), orNull(version))
        .add(QStringLiteral("contentLength"), orNull(contentLength))
        .add(QStringLiteral("chunkLength"), orNull(chunkLength))
        .add(QStringLiteral("downloadedBytes"), orNull(downloadedBytes));
}

} // namespace

OrderedJsonObject setPresenceTrayAction(const QString &presence)
{
    return trayAction(hostproto::trayActionSetPresence, presence);
}

OrderedJsonObject logoutTrayAction()
{
    return trayAction(hostproto::trayActionLogout, QJsonValue(QJsonValue::Null));
}

OrderedJsonObject updateStartedPayload(const std::optional<QString> &version, std::optional<qint64> contentLength)
{
    // At the start nothing has been downloaded yet, so downloadedBytes is 0 while chunkLength is
    // null.
    return updatePayload(hostproto::progressStarted, version, contentLength, std::nullopt, qint64(0));
}

OrderedJsonObject updateProgressPayload(const std::optional<QString> &version, std::optional<qint64> contentLength,
                                        qint64 chunkLength, qint64 downloadedBytes)
{
    return updatePayload(hostproto::progressChunk, version, contentLength, chunkLength, downloadedBytes);
}

OrderedJsonObject updateFinishedPayload(const std::optional<QString> &version)
{
    // Finished and error events carry only kind and version; all three size members are null.
    return updatePayload(hostproto::progressFinished, version, std::nullopt, std::nullopt, std::nullopt);
}

OrderedJsonObject updateErrorPayload(const std::optional<QString> &version)
{
    return updatePayload(hostproto::progressError, version, std::nullopt, std::nullopt, std::nullopt);
}

QJsonArray deepLinksPayload(const QStringList &links)
{
    // The links keep their order; an empty list gives [].
    return QJsonArray::fromStringList(links);
}

OrderedJsonObject appUpdateInfo(const QString &version, const QString &currentVersion,
                                const std::optional<QString> &notes, const std::optional<QString> &pubDate)
{
    // notes and pubDate are null when unknown, while version and currentVersion are always
    // strings.
    return OrderedJsonObject()
        .add(QStringLiteral("version"), version)
        .add(QStringLiteral("currentVersion"), currentVersion)
        .add(QStringLiteral("notes"), orNull(notes))
        .add(QStringLiteral("pubDate"), orNull(pubDate));
}

} // namespace mirvane
