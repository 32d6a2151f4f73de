/*
 * Parses, prints and orders semantic versions. parse checks the shape with one regular expression,
 * then rejects leading zeros in the core numbers and in numeric pre-release identifiers.
 * compareVersions orders by the core numbers, then by the pre-release identifiers, ignoring the
 * build part. isNewerVersion applies both to text.
 */
#include "host/updater/semantic_version.h"

#include <QRegularExpression>

namespace mirvane::host {

namespace {

bool isNumeric(const QString &part)
{
    return !part.isEmpty() && std::all_of(part.cbegin(), part.cend(), [](QChar c) { return c.isDigit(); });
}

std::optional<quint64> number(const QString &text)
{
    // No leading zeros, and small enough to compare as a number.
    if (!isNumeric(text) || (text.size() > 1 && text.startsWith(u'0')) || text.size() > 18)
        return std::nullopt;
    return text.toULongLong();
}

int compareIdentifiers(const QString &a, const QString &b)
{
    const bool numericA = isNumeric(a);
    const bool numericB = isNumeric(b);
    if (numericA && numericB) {
        // Numeric identifiers compare by value: 2 sorts before 10.
        const quint64 x = a.toULongLong();
        const quint64 y = b.toULongLong();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (numericA != numericB)
        return numericA ? -1 : 1; // numeric identifiers sort before alphanumeric ones
    // Other identifiers compare case-sensitively by UTF-16 code unit: "RC" sorts before "beta".
    return QString::compare(a, b, Qt::CaseSensitive) < 0 ? -1 : (a == b ? 0 : 1);
}

} // namespace

std::optional<SemanticVersion> SemanticVersion::parse(const QString &text)
{
    // Groups 1 to 3 are the core numbers, 4 the dotted pre-release and 5 the dotted build; the
    // input is trimmed first, and a leading v is matched but not kept.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^v?([0-9]+)\.([0-9]+)\.([0-9]+)(?:-([0-9A-Za-z-]+(?:\.[0-9A-Za-z-]+)*))?(?:\+([0-9A-Za-z-]+(?:\.[0-9A-Za-z-]+)*))?$)"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const auto major = number(match.captured(1));
    const auto minor = number(match.captured(2));
    const auto patch = number(match.captured(3));
    if (!major || !minor || !patch)
        return std::nullopt;
    // The build part stays one string and is never split.
    SemanticVersion version{*major, *minor, *patch, {}, match.captured(5)};
    if (match.hasCaptured(4) && !match.captured(4).isEmpty()) {
        version.preRelease = match.captured(4).split(u'.');
        for (const QString &identifier : version.preRelease) {
            if (isNumeric(identifier) && identifier.size() > 1 && identifier.startsWith(u'0'))
                return std::nullopt;
        }
    }
    return version;
}

QString SemanticVersion::toString() const
{
    QString text = QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(patch);
    if (!preRelease.isEmpty())
        text += u'-' + preRelease.join(u'.');
    if (!build.isEmpty())
        text += u'+' + build;
    return text;
}

int compareVersions(const SemanticVersion &a, const SemanticVersion &b)
{
    // The core numbers decide first: 1.10.0 is greater than 1.9.5.
    for (const auto &[x, y] : {std::pair{a.major, b.major}, std::pair{a.minor, b.minor}, std::pair{a.patch, b.patch}}) {
        if (x != y)
            return x < y ? -1 : 1;
    }
    // A pre-release comes before its release.
    if (a.preRelease.isEmpty() != b.preRelease.isEmpty())
        return a.preRelease.isEmpty() ? 1 : -1;
    // Example: for 1.0.0-alpha.1 against 1.0.0-alpha.beta, "alpha" ties, then 1 meets "beta" and
    // the numeric one sorts first, giving -1.
    for (qsizetype i = 0; i < std::min(a.preRelease.size(), b.preRelease.size()); ++i) {
        if (const int order = compareIdentifiers(a.preRelease.at(i), b.preRelease.at(i)))
            return order;
    }
    // When all shared identifiers tie, the longer list is greater: 1.0.0-alpha is less than
    // 1.0.0-alpha.1.
    return a.preRelease.size() < b.preRelease.size() ? -1 : (a.preRelease.size() > b.preRelease.size() ? 1 : 0);
}

bool isNewerVersion(const QString &offered, const QString &running)
{
    const auto a = SemanticVersion::parse(offered);
    const auto b = SemanticVersion::parse(running);
    // If either text fails to parse the answer is false, so a malformed running version never
    // reports an update.
    return a && b && compareVersions(*a, *b) > 0;
}

} // namespace mirvane::host
