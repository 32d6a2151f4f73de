#pragma once
#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>

namespace mirvane::host {

// The feed's key for this build's platform.
inline constexpr QLatin1String updateTarget{"linux-x86_64"};

// What the feed offers for one platform. `version` is the canonical version text.
struct UpdateRelease {
    QString version;
    std::optional<QString> notes;
    std::optional<QString> pubDate;
    QUrl url;           // http or https
    QByteArray signature; // the detached signature's text (decoded from the feed's base64)
};

struct FeedReading {
    enum class Kind { Unusable, Current, Offered };
    Kind kind = Kind::Unusable;
    UpdateRelease release; // Offered only
    QString error;         // Unusable only
};

// Reads the feed document (untrusted). Current when its version is not newer than
// `runningVersion`. A newer version is Offered only with a usable entry for `target` (an
// http(s) package address and a signature); anything else is Unusable, with the reason.
FeedReading readUpdateFeed(const QByteArray &document, const QString &target, const QString &runningVersion);

} // namespace mirvane::host
