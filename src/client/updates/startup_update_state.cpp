/*
 * Builds the states the start-up update screen shows and derives its title, meta text and bar from
 * them. applyUpdateProgress folds each host progress event into the current state; the three named
 * constructors give the checking, found-update and failed states. Detail texts are either a
 * translation key with parameters or literal text, settled in UpdateDetail::display.
 */
#include "client/updates/startup_update_state.h"

#include "client/i18n/translate.h"
#include "client/updates/byte_count.h"

#include <QJsonValue>
#include <cmath>

namespace mirvane {

namespace {

// Only finite JSON numbers from 0 to 9.0e15 pass, truncated toward zero (12.7 gives 12); strings,
// negatives and missing values give nothing.
std::optional<qint64> wholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || number < 0 || number > 9.0e15)
        return std::nullopt;
    return qint64(number);
}

std::optional<QString> text(const QJsonValue &value)
{
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

// A detail built from a translation key, with an empty literal text.
UpdateDetail key(const char *name, QVariantMap params = {})
{
    return UpdateDetail{QString::fromLatin1(name), std::move(params), {}};
}

} // namespace

QString UpdateDetail::display() const
{
    // An empty key means the detail is literal text such as release notes, shown untranslated.
    return key.isEmpty() ? text : i18n::translate(key, params);
}

StartupUpdateState StartupUpdateState::checking()
{
    StartupUpdateState state;
    state.phase = QStringLiteral("checking");
    state.detail = key("app.updater.startupChecking");
    return state;
}

StartupUpdateState StartupUpdateState::installing(const QString &version, const QString &notes)
{
    StartupUpdateState state;
    state.phase = QStringLiteral("downloading");
    state.version = version;
    const QString trimmed = notes.trimmed();
    // Trimmed notes are shown as they are; blank notes fall back to the translated found-update
    // text.
    state.detail = trimmed.isEmpty() ? key("app.updater.updateFound") : UpdateDetail{{}, {}, trimmed};
    // Progress starts at 0.0 rather than unknown, so the bar is determinate from the start and
    // shows its minimum.
    state.progress = 0.0;
    return state;
}

StartupUpdateState StartupUpdateState::failed(const StartupUpdateState &previous)
{
    StartupUpdateState state = previous;
    state.phase = QStringLiteral("error");
    state.detail = key("app.updater.downloadFailed");
    return state;
}

StartupUpdateState applyUpdateProgress(const StartupUpdateState &state, const QJsonObject &payload)
{
    // Any kind other than the four handled ones returns the state unchanged.
    const QString kind = payload.value(QLatin1String("kind")).toString();
    const std::optional<QString> version = text(payload.value(QLatin1String("version")));
    StartupUpdateState next = state;
    if (kind == QLatin1String("started")) {
        next.phase = QStringLiteral("downloading");
        next.version = version;
        next.detail = key("app.updater.downloading");
        next.progress = 0.0;
        // A start resets the byte counts; the total stays unknown when contentLength is not a
        // valid number.
        next.downloadedBytes = 0;
        next.totalBytes = wholeNumber(payload.value(QLatin1String("contentLength")));
        return next;
    }
    if (kind == QLatin1String("progress")) {
        // A missing or invalid count keeps the previous one, and a missing total keeps the
        // previous total.
        next.downloadedBytes = wholeNumber(payload.value(QLatin1String("downloadedBytes"))).value_or(state.downloadedBytes);
        const std::optional<qint64> total = wholeNumber(payload.value(QLatin1String("contentLength")));
        next.totalBytes = total ? total : state.totalBytes;
        const bool knownTotal = next.totalBytes && *next.totalBytes > 0;
        // 512 of 2048 bytes gives 0.25; a count above the total is capped at 1.0; with no total or
        // a zero total the progress is unknown and the bar indeterminate.
        next.progress = knownTotal ? std::optional<double>(std::min(double(next.downloadedBytes) / double(*next.totalBytes), 1.0))
                                   : std::nullopt;
        next.detail = knownTotal ? key("app.updater.downloadProgressWithTotal",
                                       {{QStringLiteral("downloaded"), formatByteCount(double(next.downloadedBytes))},
                                        {QStringLiteral("total"), formatByteCount(double(*next.totalBytes))}})
                                 : key("app.updater.downloadProgress",
                                       {{QStringLiteral("downloaded"), formatByteCount(double(next.downloadedBytes))}});
        next.version = version ? version : state.version;
        next.phase = QStringLiteral("downloading");
        return next;
    }
    if (kind == QLatin1String("finished")) {
        next.phase = QStringLiteral("downloading");
        next.version = version ? version : state.version;
        next.progress = 1.0;
        next.detail = key("app.updater.finishing");
        return next;
    }
    // An error event counts only while downloading; in any other phase it is ignored.
    if (kind == QLatin1String("error") && state.phase == QLatin1String("downloading"))
        return StartupUpdateState::failed(state);
    return state;
}

QString startupUpdateTitle(const StartupUpdateState &state)
{
    if (state.phase == QLatin1String("checking"))
        return i18n::translate(QStringLiteral("app.updater.prepareTitle"));
    if (state.phase == QLatin1String("error"))
        return i18n::translate(QStringLiteral("app.updater.errorTitle"));
    QVariantMap params;
    // The version parameter is left out when no version is known.
    if (state.version)
        params.insert(QStringLiteral("version"), *state.version);
    return i18n::translate(QStringLiteral("app.updater.installingTitle"), params);
}

QString startupUpdateMeta(const StartupUpdateState &state)
{
    if (state.phase == QLatin1String("checking"))
        return i18n::translate(QStringLiteral("app.updater.metaChecking"));
    if (state.phase == QLatin1String("error"))
        return i18n::translate(QStringLiteral("app.updater.metaError"));
    // A download phase without known progress shows the preparing text.
    if (!state.progress)
        return i18n::translate(QStringLiteral("app.updater.metaPreparing"));
    return i18n::translate(QStringLiteral("app.updater.metaProgress"),
                           {{QStringLiteral("value"), int(std::lround(*state.progress * 100))}});
}

std::optional<int> startupUpdateBarPercent(const StartupUpdateState &state)
{
    if (!state.progress)
        return std::nullopt;
    // The bar never shows less than 8 per cent once progress is known: 0.03 gives 8, 0.5 gives 50.
    return std::max(8, int(std::lround(*state.progress * 100)));
}

} // namespace mirvane
