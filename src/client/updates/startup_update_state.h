#pragma once
#include <QJsonObject>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace mirvane {

// The line under the start-up update title: a translation key with its parameters, or
// text from the feed (the release notes) shown as it is.
struct UpdateDetail {
    QString key;
    QVariantMap params;
    QString text; // used when key is empty

    QString display() const;
    bool operator==(const UpdateDetail &) const = default;
};

// The start-up update state. Phases: idle (no screen), checking, downloading, error.
struct StartupUpdateState {
    QString phase = QStringLiteral("idle");
    std::optional<QString> version;
    UpdateDetail detail;
    std::optional<double> progress; // 0..1; none: unknown
    qint64 downloadedBytes = 0;
    std::optional<qint64> totalBytes;

    static StartupUpdateState idle() { return {}; }
    static StartupUpdateState checking();
    // Installing `version`: the notes (trimmed) or the generic line, nothing downloaded yet.
    static StartupUpdateState installing(const QString &version, const QString &notes);
    static StartupUpdateState failed(const StartupUpdateState &previous);

    bool operator==(const StartupUpdateState &) const = default;
};

// The state after one update progress payload ({kind, version, contentLength,
// chunkLength, downloadedBytes}). Unknown kinds change nothing. An `error` payload (an
// install that failed, possibly started from the settings) moves to the error phase, so
// the screen it left on the stage offers retry and skip.
StartupUpdateState applyUpdateProgress(const StartupUpdateState &state, const QJsonObject &payload);

// What the screen shows for a state.
QString startupUpdateTitle(const StartupUpdateState &state);
QString startupUpdateMeta(const StartupUpdateState &state);
// The filled part of the bar in per cent (at least 8), or none for an indeterminate bar.
std::optional<int> startupUpdateBarPercent(const StartupUpdateState &state);

} // namespace mirvane
