/*
 * Handles the update command-line modes before the service starts. With a key folder given, it
 * creates a new key pair and writes it as mirvane-update.key and mirvane-update.pub. With a
 * package given, it signs the package with the key file and writes <package>.minisig beside it,
 * the name the update feed looks for. Key generation is checked first, so when both options are
 * set, only the key is created. The result is an exit code, or nullopt when neither mode was asked
 * for.
 */
#include "updates/update_tools.h"

#include "core/options.h"
#include "updates/minisign.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

namespace mirvane::devservice {

namespace {

bool writeFile(const QString &path, const QByteArray &data, bool secret)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // write leaves no half-written key or signature.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The owner-only permission is set before any bytes are written.
    if (secret)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(data);
    return file.commit();
}

} // namespace

std::optional<int> runUpdateTool(const Options &options)
{
    QTextStream err(stderr);
    if (!options.generateUpdateKeyDir.isEmpty()) {
        const QDir folder(options.generateUpdateKeyDir);
        const QString secretPath = folder.filePath(QStringLiteral("mirvane-update.key"));
        // An existing secret key is never overwritten: running the tool twice leaves the first key
        // and reports an error.
        if (!folder.mkpath(QStringLiteral(".")) || QFile::exists(secretPath)) {
            err << "will not create or replace " << secretPath << '\n';
            return 1;
        }
        const minisign::KeyPair key = minisign::generate();
        if (!writeFile(secretPath, minisign::secretKeyFile(key), true)
            || !writeFile(folder.filePath(QStringLiteral("mirvane-update.pub")), minisign::publicKeyFile(key), false)) {
            err << "cannot write the key files\n";
            return 1;
        }
        err << "wrote " << secretPath << " and mirvane-update.pub\n";
        return 0;
    }
    if (!options.signUpdateFile.isEmpty()) {
        QFile keyFile(options.updateKeyFile);
        QFile package(options.signUpdateFile);
        if (!keyFile.open(QIODevice::ReadOnly) || !package.open(QIODevice::ReadOnly)) {
            err << "cannot read the key or the package\n";
            return 1;
        }
        const auto key = minisign::readSecretKeyFile(keyFile.readAll());
        if (!key) {
            err << options.updateKeyFile << " is not a key written by --generate-update-key\n";
            return 1;
        }
        // The trusted comment records the signing time in seconds and only the package's base
        // name: signing `out/app.zip` gives `file:app.zip`.
        const QString comment = QStringLiteral("timestamp:%1\tfile:%2")
                                    .arg(QDateTime::currentSecsSinceEpoch()).arg(QFileInfo(package).fileName());
        // The package is read in full here; an existing .minisig is replaced.
        if (!writeFile(options.signUpdateFile + QStringLiteral(".minisig"),
                       minisign::signatureFile(*key, package.readAll(), comment), false)) {
            err << "cannot write the signature\n";
            return 1;
        }
        return 0;
    }
    return std::nullopt;
}

} // namespace mirvane::devservice
