// The invite code reader over pasted text and links: the code is a part of the trimmed
// input, and never holds "/", "?" or "#" when taken from a link.
#include "client/admin/invite_code.h"
#include "fuzz_support.h"

#include <cstdlib>

using namespace mirvane;

MIRVANE_FUZZ_INITIALISE()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(fuzz::bytes(data, size));
    const QString code = inviteCode::normalise(text);
    const QString trimmed = text.trimmed();
    if (!trimmed.contains(code))
        std::abort();
    const bool fromLink = code != trimmed;
    if (fromLink && (code.isEmpty() || code.contains(u'/') || code.contains(u'?') || code.contains(u'#')))
        std::abort();
    (void)inviteCode::link(QStringLiteral("https://example.test"), QStringLiteral("en"), text);
    return 0;
}
