#pragma once
// Shared pieces of the fuzz targets: one application object for the whole run and
// quiet logging (a warning per rejected record would slow every input down).
#include <QByteArray>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <cstddef>
#include <cstdint>

namespace mirvane::fuzz {

inline void initialise()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "mirvane-fuzz";
    static char *argv[] = {name, nullptr};
    // Kept for the whole process: Qt's URL, JSON and event code need an application.
    new QCoreApplication(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false\n*.critical=false"));
}

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Runs queued work (replies of refused requests, deferred deletes) until nothing is left
// or `rounds` passes are done.
inline void drainEvents(int rounds = 8)
{
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

} // namespace mirvane::fuzz

#define MIRVANE_FUZZ_INITIALISE()                                                                                   \
    extern "C" int LLVMFuzzerInitialize(int *, char ***)                                                             \
    {                                                                                                                \
        mirvane::fuzz::initialise();                                                                                 \
        return 0;                                                                                                    \
    }
