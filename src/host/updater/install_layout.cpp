/*
 * Finds a versioned installation around the running executable and installs a new version into it.
 * ofExecutable walks up from the executable's canonical path through bin and versions to the root.
 * It also requires a symlink named current there, and a root and versions folder that can be
 * written. installPackage unpacks a tarball with tar into a temporary folder inside versions,
 * checks it for an executable bin/mirvane and renames it to versions/<version>. It then swaps
 * current to that folder with pointCurrentAt and prunes the other versions with
 * removeOtherVersions, so current is only pointed at a folder already in place.
 */
#include "host/updater/install_layout.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <QCoroProcess>
#include <cstdio>

namespace mirvane::host {

namespace {

// Two minutes; a tar run still going after this counts as a failed unpack.
constexpr int unpackTimeoutMs = 120000;

// Renames a fresh link over `current`: rename(2) replaces it in one step.
std::optional<QString> pointCurrentAt(const InstallLayout &layout, const QString &version)
{
    // The temporary link sits in the root beside current, so the rename stays on one file system,
    // and its random name keeps it clear of leftovers. The link target is relative, so it resolves
    // against whatever folder holds the link.
    const QString temporary = layout.root + QStringLiteral("/.current-") + QUuid::createUuid().toString(QUuid::Id128);
    if (!QFile::link(QStringLiteral("versions/") + version, temporary))
        return QStringLiteral("cannot create the new current link");
    // std::rename rather than QFile::rename, which refuses to overwrite an existing file; on
    // failure the stray link is removed again.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(layout.currentLink()).constData()) != 0) {
        QFile::remove(temporary);
        return QStringLiteral("cannot swap the current link");
    }
    return std::nullopt;
}

void removeOtherVersions(const InstallLayout &layout, const QString &installed)
{
    QDir versions(layout.versionsDir());
    // Compared by folder name only, since runningVersionDir is a path under versions.
    const QString running = QFileInfo(layout.runningVersionDir).fileName();
    for (const QString &name : versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        // Hidden names are listed but kept, so a .incoming- folder of another unpack is left
        // alone.
        if (name != installed && name != running && !name.startsWith(u'.'))
            QDir(versions.filePath(name)).removeRecursively();
    }
}

} // namespace

std::optional<InstallLayout> InstallLayout::ofExecutable(const QString &executablePath)
{
    // canonicalFilePath resolves symlinks, so an executable reached through current yields its
    // real versions/<version>/bin folder.
    const QFileInfo executable(QFileInfo(executablePath).canonicalFilePath());
    const QDir binDir = executable.absoluteDir();
    QDir versionDir = binDir;
    if (binDir.dirName() != QLatin1String("bin") || !versionDir.cdUp())
        return std::nullopt;
    QDir versionsDir = versionDir;
    if (!versionsDir.cdUp() || versionsDir.dirName() != QLatin1String("versions"))
        return std::nullopt;
    QDir root = versionsDir;
    if (!root.cdUp())
        return std::nullopt;
    const QFileInfo current(root.filePath(QStringLiteral("current")));
    // Both folders must be writable because installing creates a link in the root and folders in
    // versions.
    if (!current.isSymLink() || !QFileInfo(root.absolutePath()).isWritable() || !QFileInfo(versionsDir.absolutePath()).isWritable())
        return std::nullopt;
    return InstallLayout{root.absolutePath(), versionDir.absolutePath()};
}

QCoro::Task<std::optional<QString>> installPackage(InstallLayout layout, QString packagePath, QString version)
{
    const QString target = QDir(layout.versionsDir()).filePath(version);
    // Comparing canonical paths catches the running version however it is spelled; a target that
    // does not exist yet has an empty canonical path and cannot match.
    if (QFileInfo(target).canonicalFilePath() == QFileInfo(layout.runningVersionDir).canonicalFilePath())
        co_return QStringLiteral("the offered version is the running one");
    // Unpacking inside versions keeps the later rename on one file system; until auto-removal is
    // switched off, any early co_return deletes this folder.
    QTemporaryDir incoming(layout.versionsDir() + QStringLiteral("/.incoming-XXXXXX"));
    if (!incoming.isValid())
        co_return QStringLiteral("cannot create the unpack folder");

    QProcess tar;
    tar.setProcessChannelMode(QProcess::MergedChannels);
    // --no-same-owner makes the extracted files belong to this user rather than to the owners
    // recorded in the archive.
    const QStringList arguments{QStringLiteral("-xzf"), packagePath, QStringLiteral("-C"), incoming.path(),
                                QStringLiteral("--no-same-owner")};
    auto process = qCoro(tar);
    const bool started = co_await process.start(QStringLiteral("tar"), arguments);
    if (!started)
        co_return QStringLiteral("cannot start tar");
    const bool finished = co_await process.waitForFinished(unpackTimeoutMs);
    // Merged channels put tar's error output into the returned text; a timeout, a crash or a
    // non-zero status all count as failure.
    if (!finished || tar.exitStatus() != QProcess::NormalExit || tar.exitCode() != 0)
        co_return QStringLiteral("cannot unpack the package: ") + QString::fromLocal8Bit(tar.readAll()).trimmed();
    const QFileInfo program(incoming.filePath(QStringLiteral("bin/mirvane")));
    if (!program.isFile() || !program.isExecutable())
        co_return QStringLiteral("the package holds no bin/mirvane");

    // A leftover of an earlier attempt at this version is replaced.
    if (QFileInfo::exists(target) && !QDir(target).removeRecursively())
        co_return QStringLiteral("cannot remove an earlier copy of ") + version;
    if (!QDir().rename(incoming.path(), target))
        co_return QStringLiteral("cannot move the unpacked package into place");
    // The unpacked folder now lives at target and must outlive the QTemporaryDir.
    incoming.setAutoRemove(false);
    // If the swap fails, the new version stays unpacked but current still names the old one.
    if (auto error = pointCurrentAt(layout, version))
        co_return error;
    // Pruning runs only after current names the new version, so it cannot affect what starts next.
    removeOtherVersions(layout, version);
    co_return std::nullopt;
}

} // namespace mirvane::host
