// The composer's readers of typed text and service records: the slash command and "@"
// trigger around any caret, suggestions over commands and members read from the input as
// JSON, applying them, keeping mentions through an edit, and the upload session answer.
// Input: one byte for the caret, then the draft; after the first NUL byte, a JSON body.
#include "client/api/json_read.h"
#include "client/api/presigned_upload.h"
#include "client/composer/mention_suggestions.h"
#include "client/composer/slash_commands.h"
#include "fuzz_support.h"

#include <QJsonDocument>

using namespace mirvane;

MIRVANE_FUZZ_INITIALISE()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray input = fuzz::bytes(data + 1, size - 1);
    const qsizetype nul = input.indexOf('\0');
    const QString text = QString::fromUtf8(nul < 0 ? input : input.left(nul));
    const QJsonDocument document = nul < 0 ? QJsonDocument() : QJsonDocument::fromJson(input.mid(nul + 1));
    const QJsonValue body = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    const qsizetype caret = text.isEmpty() ? 0 : qsizetype(data[0]) % (text.size() + 1);

    const QList<QJsonObject> records = body.isObject() ? QList<QJsonObject>{body.toObject()} : json::objects(body);
    (void)commands::parseCommand(text);
    if (const auto word = commands::commandWordAt(text, caret)) {
        const QList<QJsonObject> found = commands::suggestCommands(records, word->query, i18n::Language::Tr);
        for (const QJsonObject &command : found)
            (void)commands::commandSyntax(command);
        const auto applied = commands::applyCommand(text, *word, found.isEmpty() ? QStringLiteral("x")
                                                                                   : json::text(found.first(), u"name"));
        Q_ASSERT(applied.caret >= 0 && applied.caret <= applied.text.size());
    }
    (void)commands::resolveCommand(records, text, QStringLiteral("id"));

    if (const auto trigger = mentions::findTrigger(text, caret)) {
        mentions::CandidateSource source{records, records, QStringLiteral("me"), QStringLiteral("Role"),
                                         i18n::Language::En};
        const mentions::MentionCandidates candidates = mentions::candidatesFor(trigger->query, source);
        mentions::MentionCandidate candidate{QStringLiteral("aaaaaaaa-aaaa-aaaa-aaaa-aaaaaaaaaaaa"),
                                             mentions::MentionType::User, text.left(8), {}, {}, {}, {}};
        if (candidates.size() > 0)
            candidate = candidates.at(0);
        const auto edited = mentions::applyCandidate(text, {}, *trigger, candidate);
        const QString after = edited.text.left(caret) + text.mid(caret);
        const auto kept = mentions::keepSpansThroughEdit(edited.text, after, edited.spans);
        (void)mentions::encode(after, kept);
    }

    (void)readUploadSession(body);
    return 0;
}
