/*
 * Holds the fixed list of commands the host accepts, each with its argument shapes, execution mode
 * and fallback error. The list is built once, and lookups return pointers into it that stay valid
 * for the rest of the program.
 */
#include "host/bridge/command_table.h"

#include "client/host/host_protocol.h"

namespace mirvane {

namespace {

QList<CommandShape> buildTable()
{
    using T = ArgumentType;
    const auto arg = [](const char *name, ArgumentType type) { return ArgumentShape{QString::fromLatin1(name), type}; };
    // The two update commands declare no arguments, so any argument object passes validation for
    // them.
    return {
        {QString(hostproto::downloadAttachmentToPath),
         {arg("url", T::String), arg("fileName", T::String)},
         CommandExecution::Task,
         QStringLiteral("Dosya indirilemedi.")},
        {QString(hostproto::uploadPresignedPost),
         {arg("url", T::String), arg("fields", T::StringMap), arg("fileName", T::String), arg("fileBytes", T::ByteList)},
         CommandExecution::Task,
         QStringLiteral("Yükleme istemcisi hazırlanamadı.")},
        {QString(hostproto::openExternalUrl),
         {arg("url", T::String)},
         CommandExecution::Task,
         QStringLiteral("Bağlantı açılamadı.")},
        {QString(hostproto::syncTrayMenuState),
         {arg("isAuthenticated", T::Boolean), arg("presencePreference", T::String)},
         CommandExecution::EventLoopThread,
         QStringLiteral("Tray menüsü güncellenemedi.")},
        {QString(hostproto::checkForAppUpdate), {}, CommandExecution::Task,
         QStringLiteral("Updater yapılandırması okunamadı.")},
        {QString(hostproto::installAppUpdate), {}, CommandExecution::Task,
         QStringLiteral("Updater yapılandırması okunamadı.")},
    };
}

} // namespace

const QList<CommandShape> &ownCommands()
{
    // C++ initialises this function-local static exactly once, even when the first calls race.
    static const QList<CommandShape> table = buildTable();
    return table;
}

const CommandShape *findOwnCommand(const QString &name)
{
    for (const CommandShape &entry : ownCommands()) {
        // An exact, case-sensitive match found by a linear scan; if a name were listed twice, the
        // first row would win.
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

QString unknownCommandError(const QString &name)
{
    return QStringLiteral("Bilinmeyen komut: %1").arg(name);
}

} // namespace mirvane
