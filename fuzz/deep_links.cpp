// Deep links from outside the program: a command line (one argument per input line), the
// message a second launch forwards over the local socket, and each link's codes.
#include "client/app/deep_link.h"
#include "fuzz_support.h"
#include "host/links/deep_link_service.h"
#include "host/links/link_forwarding.h"

#include <cstdlib>

using namespace mirvane;

MIRVANE_FUZZ_INITIALISE()

namespace {

void checkCode(const std::optional<QString> &code)
{
    // A code is never blank and never carries surrounding white space.
    if (code && (code->isEmpty() || code->trimmed() != *code))
        std::abort();
}

void readLinks(const QStringList &links)
{
    for (const QString &link : links) {
        const LinkCodes codes = parseDeepLink(link);
        checkCode(codes.handoffCode);
        checkCode(codes.inviteCode);
        // Only the program's own scheme carries codes.
        if (!codes.isEmpty() && !looksLikeDeepLink(link))
            std::abort();
    }
    const LinkCodes first = firstActionableLink(links);
    checkCode(first.handoffCode);
    checkCode(first.inviteCode);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = mirvane::fuzz::bytes(data, size);

    QStringList arguments{QStringLiteral("mirvane")};
    for (const QByteArray &line : input.split('\n'))
        arguments << QString::fromUtf8(line);
    readLinks(DeepLinkService::linksFromArguments(arguments));
    readLinks(arguments);
    readLinks(linksFromMessage(input));
    return 0;
}
