/*
 * Reads the update feed JSON into a FeedReading. The top-level version is compared with the
 * running one first, so a feed that is not newer reads as Current without its platform entry being
 * looked at. Only a newer version requires the target's entry, with an http(s) url and a base64
 * signature.
 */
#include "host/updater/update_feed.h"

#include "host/updater/semantic_version.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace mirvane::host {

namespace {

std::optional<QString> optionalText(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    // A missing key or a non-string value gives nothing rather than an empty string.
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

FeedReading unusable(const QString &text)
{
    FeedReading reading;
    reading.error = text;
    return reading;
}

} // namespace

FeedReading readUpdateFeed(const QByteArray &document, const QString &target, const QString &runningVersion)
{
    const QJsonDocument json = QJsonDocument::fromJson(document);
    if (!json.isObject())
        return unusable(QStringLiteral("the feed is not a JSON object"));
    const QJsonObject feed = json.object();
    // A missing or non-string version becomes empty text, which fails to parse.
    const auto version = SemanticVersion::parse(feed.value(QLatin1String("version")).toString());
    if (!version)
        return unusable(QStringLiteral("the feed has no valid version"));
    // The canonical text is compared, so a leading v in the feed makes no difference.
    if (!isNewerVersion(version->toString(), runningVersion))
        return FeedReading{FeedReading::Kind::Current, {}, {}};
    const QJsonValue entryValue = feed.value(QLatin1String("platforms")).toObject().value(target);
    if (!entryValue.isObject())
        return unusable(QStringLiteral("the feed has no entry for ") + target);
    const QJsonObject entry = entryValue.toObject();
    const QUrl url(entry.value(QLatin1String("url")).toString(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // StrictMode rejects malformed addresses; the scheme is lower-cased first, so "HTTPS" passes.
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"https" && scheme != u"http"))
        return unusable(QStringLiteral("the feed entry has no usable package address"));
    // Decoding aborts on a bad character and yields empty, which is then reported as no signature.
    const QByteArray signature = QByteArray::fromBase64(entry.value(QLatin1String("signature")).toString().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (signature.isEmpty())
        return unusable(QStringLiteral("the feed entry has no signature"));
    FeedReading reading;
    reading.kind = FeedReading::Kind::Offered;
    // Stored in canonical form, without any leading v.
    reading.release.version = version->toString();
    reading.release.notes = optionalText(feed, QStringLiteral("notes"));
    reading.release.pubDate = optionalText(feed, QStringLiteral("pub_date"));
    reading.release.url = url;
    reading.release.signature = signature;
    return reading;
}

} // namespace mirvane::host
