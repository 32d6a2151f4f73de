#pragma once
#include <QString>
#include <QStringList>
#include <optional>

namespace mirvane::host {

// MAJOR.MINOR.PATCH with an optional pre-release (-rc.1) and build part (+abc), as the
// update feed writes its versions. A leading "v" is accepted.
struct SemanticVersion {
    quint64 major = 0;
    quint64 minor = 0;
    quint64 patch = 0;
    QStringList preRelease;
    QString build;

    static std::optional<SemanticVersion> parse(const QString &text);
    // Canonical text (without the "v"); safe as a file name.
    QString toString() const;
};

// Precedence order: negative, zero or positive. The build part does not count.
int compareVersions(const SemanticVersion &a, const SemanticVersion &b);

// An update exists when the offered version is greater than the running one. A text that
// is not a version is never newer.
bool isNewerVersion(const QString &offered, const QString &running);

} // namespace mirvane::host
