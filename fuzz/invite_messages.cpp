// Conversation messages as the social home reads them: the invite code of a message, the
// inbox preview of its content, and the invite card made from a looked-up invite record.
// Input: the message content; after the first NUL byte, the invite record as JSON.
#include "client/social/conversation_text.h"
#include "client/social/invite_cards.h"
#include "client/social/invite_message.h"
#include "fuzz_support.h"

#include <QJsonDocument>

using namespace mirvane;

MIRVANE_FUZZ_INITIALISE()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    const qsizetype nul = input.indexOf('\0');
    const QString content = QString::fromUtf8(nul < 0 ? input : input.left(nul));

    if (const auto code = invites::inviteCodeOf(content)) {
        Q_ASSERT(!code->isEmpty() && *code == code->trimmed());
    }
    const QString preview = conversations::previewOf(content);
    Q_ASSERT(preview.size() <= conversations::previewLimit);

    const QJsonDocument document = nul < 0 ? QJsonDocument() : QJsonDocument::fromJson(input.mid(nul + 1));
    const std::optional<QJsonObject> invite =
        document.isObject() ? std::optional<QJsonObject>(document.object()) : std::nullopt;
    const QList<QJsonObject> servers{QJsonObject{{QStringLiteral("id"), QStringLiteral("s1")}}};
    const QVariantMap card = invites::cardState(invite, QDateTime::currentDateTimeUtc(), servers);
    Q_ASSERT(card.contains(QStringLiteral("statusKey")));
    (void)invites::serverInitials(content);

    QJsonObject summary{{QStringLiteral("type"), content.size() % 2 ? QStringLiteral("group") : QStringLiteral("direct")}};
    if (invite)
        summary = *invite;
    (void)conversations::titleOf(summary, QStringLiteral("me"));
    (void)conversations::activityText(summary);
    return 0;
}
