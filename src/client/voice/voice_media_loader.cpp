#include "client/voice/voice_media_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>

namespace mirvane {

namespace {

struct LoadResult {
    const VoiceMediaModuleEntry *entry = nullptr;
    QString error;
};

LoadResult load(const QString &path)
{
    if (path.isEmpty() || QDir::isRelativePath(path))
        return {nullptr, QStringLiteral("no voice media module path")};
    // QLibrary would go on to try other names and folders for a missing file.
    if (!QFileInfo(path).isFile())
        return {nullptr, QStringLiteral("%1 is missing").arg(path)};
    auto *library = new QLibrary(path); // kept for the process's lifetime
    // Every symbol bound now: a module that cannot run fails here, not in the middle of a call.
    library->setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!library->load()) {
        LoadResult failed{nullptr, library->errorString()};
        delete library;
        return failed;
    }
    const auto function = reinterpret_cast<VoiceMediaModuleEntryFunction>(library->resolve(voiceMediaModuleEntryName));
    const VoiceMediaModuleEntry *entry = function ? function() : nullptr;
    if (!entry)
        return {nullptr, QStringLiteral("%1 is not a voice media module").arg(path)};
    if (entry->version != voiceMediaModuleVersion || entry->qtVersion != QT_VERSION || !entry->createMedia
        || !entry->openMeterInput || !entry->openAudioDeviceSource)
        return {nullptr, QStringLiteral("%1 was built for another version of the program").arg(path)};
    return {entry, {}};
}

} // namespace

QString voiceMediaModulePath()
{
    if (!QCoreApplication::instance())
        return {};
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral(MIRVANE_VOICE_MEDIA_MODULE));
}

const VoiceMediaModuleEntry *loadVoiceMediaModule(const QString &path, QString *error)
{
    static QHash<QString, LoadResult> tried; // client thread
    auto found = tried.constFind(path);
    if (found == tried.constEnd())
        found = tried.insert(path, load(path));
    if (!found->entry && error)
        *error = found->error;
    return found->entry;
}

} // namespace mirvane
