// The development service's multipart/form-data reader (storage uploads).
// Input: the Content-Type header on the first line, then the body.
#include "fuzz_support.h"
#include "storage/multipart.h"

#include <cstdlib>

using namespace mirvane::devservice;

MIRVANE_FUZZ_INITIALISE()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = mirvane::fuzz::bytes(data, size);
    const qsizetype lineEnd = input.indexOf('\n');
    const QByteArray contentType = lineEnd < 0 ? input : input.left(lineEnd);
    const QByteArray body = lineEnd < 0 ? QByteArray() : input.mid(lineEnd + 1);
    const auto parts = parseMultipart(contentType, body);
    if (!parts)
        return 0;
    for (const FormPart &part : *parts) {
        // A part's data is a piece of the body, never more.
        if (part.data.size() > body.size() || !body.contains(part.data))
            std::abort();
    }
    return 0;
}
