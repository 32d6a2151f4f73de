// The development service's request body reader: every typed read over every member of a
// JSON body, as handlers do before they change anything.
#include "core/body_reader.h"
#include "fuzz_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cstdlib>

using namespace mirvane::devservice;

MIRVANE_FUZZ_INITIALISE()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QJsonObject body = QJsonDocument::fromJson(mirvane::fuzz::bytes(data, size)).object();
    QStringList keys = body.keys();
    keys << QStringLiteral("name") << QStringLiteral("content") << QStringLiteral("attachments");
    for (const QString &key : std::as_const(keys)) {
        BodyReader reader(body);
        (void)reader.has(key);
        (void)reader.present(key);
        (void)reader.text(key, QStringLiteral("fallback"));
        (void)reader.optionalText(key);
        (void)reader.boolean(key);
        (void)reader.optionalNumber(key);
        (void)reader.textList(key);
        (void)reader.objectList(key);
        const QJsonValue value = body.value(key);
        // Absent and null never count as a wrong type; anything of every type at once cannot be.
        if (reader.failed() != !(value.isUndefined() || value.isNull()))
            std::abort();
        if (reader.failed() && reader.error().status != 400)
            std::abort();
    }
    return 0;
}
