#pragma once
#include <QString>
#include <optional>

#include <QCoroTask>

namespace mirvane::host {

// Where a relocatable installation lives and how a new version replaces it:
//   <root>/versions/<version>/bin/mirvane   one unpacked package per version
//   <root>/current -> versions/<version>    the version that starts
// A new version is unpacked beside the running one and `current` is swapped by renaming
// a new link over it (atomic), so a start sees either the old or the new version whole.
struct InstallLayout {
    QString root;
    QString runningVersionDir; // the unpacked package this process runs from

    QString versionsDir() const { return root + QStringLiteral("/versions"); }
    QString currentLink() const { return root + QStringLiteral("/current"); }
    // What a (re)start runs: through `current`, so it is always the installed version.
    QString launcher() const { return currentLink() + QStringLiteral("/bin/mirvane"); }

    // The layout around an executable (its real path). Nothing when it is not such a layout
    // (a development build, or a system package) or the root cannot be written.
    static std::optional<InstallLayout> ofExecutable(const QString &executablePath);
};

// Unpacks a verified package (a gzip tarball holding bin/mirvane at its top) as `version`
// and makes it current; older versions other than the running one are removed afterwards.
// The error text, or nothing on success.
QCoro::Task<std::optional<QString>> installPackage(InstallLayout layout, QString packagePath, QString version);

} // namespace mirvane::host
