/*
 * Builds the invite cards shown in conversation messages, looking each invite code up once through
 * the invite API. cardState turns the answer into a status, a usability flag and whether the user
 * already belongs to the server. Per-code state lives in four collections (cached, failed,
 * loading, opening), and cards() merges them on every read. cardsChanged fires on each state
 * change and whenever the workspace's servers change, so membership is recomputed.
 */
#include "client/social/invite_cards.h"

#include "client/api/invite_api.h"
#include "client/api/json_read.h"
#include "client/social/invite_message.h"
#include "client/state/store_types.h"
#include "client/state/workspace_store.h"

#include <QPointer>

namespace mirvane {

namespace invites {

QString serverInitials(const QString &name)
{
    // Splits on spaces only. For example, "night owls club" gives "NO", and an empty or blank name
    // gives an empty string.
    const QStringList words = name.split(QChar(u' '), Qt::SkipEmptyParts);
    QString initials;
    for (qsizetype i = 0; i < words.size() && i < 2; ++i)
        initials += words.at(i).left(1);
    return initials.toUpper();
}

QVariantMap cardState(const std::optional<QJsonObject> &invite, const QDateTime &now,
                      const QList<QJsonObject> &servers)
{
    if (!invite)
        return {{QStringLiteral("state"), QStringLiteral("unavailable")},
                {QStringLiteral("statusKey"), QStringLiteral("social.inviteCard.unavailable")},
                {QStringLiteral("usable"), false}};
    const QJsonValue expiresValue = invite->value(u"expiresAt");
    const bool hasExpiry = !expiresValue.isNull() && !expiresValue.isUndefined();
    // An expiry that does not read as a time is not known to lie in the future.
    const QDateTime expiresAt = json::time(expiresValue);
    // An expiry exactly equal to now already counts as expired.
    const bool expired = hasExpiry && (!expiresAt.isValid() || expiresAt <= now);
    const double maxUses = json::number(*invite, u"maxUses");
    // A maxUses of 0 or below means unlimited. For example, maxUses 5 with useCount 5 counts as
    // used up, so the card is not usable.
    const bool usedUp = maxUses > 0 && json::number(*invite, u"useCount") >= maxUses;
    // Expired takes precedence over used up; only after both comes the choice between temporary
    // and permanent.
    const QString statusKey = expired  ? QStringLiteral("social.inviteCard.expired")
                              : usedUp ? QStringLiteral("social.inviteCard.maxUsesReached")
                              : hasExpiry ? QStringLiteral("social.inviteCard.temporary")
                                          : QStringLiteral("social.inviteCard.permanent");
    const QString serverId = json::text(*invite, u"serverId");
    const bool isMember = std::any_of(servers.cbegin(), servers.cend(),
                                      [&](const QJsonObject &server) { return recordId(server) == serverId; });
    const QString name = json::text(*invite, u"serverName");
    return {{QStringLiteral("state"), QStringLiteral("ready")},
            {QStringLiteral("statusKey"), statusKey},
            {QStringLiteral("usable"), !expired && !usedUp},
            {QStringLiteral("serverId"), serverId},
            {QStringLiteral("serverName"), name},
            {QStringLiteral("iconUrl"), json::text(*invite, u"serverIconUrl")},
            {QStringLiteral("avatarText"), serverInitials(name)},
            {QStringLiteral("memberCount"), json::integer(*invite, u"memberCount")},
            {QStringLiteral("isMember"), isMember}};
}

} // namespace invites

InviteCards::InviteCards(InviteCardsDependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies))
{
    connect(&m_deps.workspace, &WorkspaceStore::serversChanged, this, &InviteCards::cardsChanged);
}

QVariantMap InviteCards::cards() const
{
    QVariantMap cards;
    // Expiry is judged against the time of each read, so a card turns expired only when cards is
    // read again.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (auto it = m_invites.cbegin(); it != m_invites.cend(); ++it)
        cards.insert(it.key(), invites::cardState(it.value(), now, m_deps.workspace.servers()));
    for (const QString &code : m_failed)
        cards.insert(code, invites::cardState(std::nullopt, now, {}));
    // Later loops overwrite earlier entries for the same code. The opening loop adds its flag to
    // whatever card the code has, or to an otherwise empty map.
    for (const QString &code : m_loading)
        cards.insert(code, QVariantMap{{QStringLiteral("state"), QStringLiteral("loading")}});
    for (const QString &code : m_opening) {
        QVariantMap card = cards.value(code).toMap();
        card.insert(QStringLiteral("opening"), true);
        cards.insert(code, card);
    }
    return cards;
}

QString InviteCards::codeOf(const QString &content) const { return invites::inviteCodeOf(content).value_or(QString()); }

QCoro::Task<void> InviteCards::lookUp(QString code)
{
    // A cached or loading code is not asked for again. A failed code is retried, and it leaves
    // m_failed while it loads.
    if (code.isEmpty() || m_invites.contains(code) || m_loading.contains(code))
        co_return;
    QPointer<InviteCards> self(this);
    m_failed.remove(code);
    m_loading.insert(code);
    emit cardsChanged();
    const ApiReply reply = co_await inviteApi::get(m_deps.rest, code);
    if (!self)
        co_return;
    // Loading ends either way. A reply whose body is not a JSON object counts as failed.
    m_loading.remove(code);
    // Failed lookups are not kept: the next card showing the code asks again.
    if (reply.ok() && reply.body.isObject())
        m_invites.insert(code, reply.body.toObject());
    else
        m_failed.insert(code);
    emit cardsChanged();
}

QCoro::Task<bool> InviteCards::joinInvite(QString code)
{
    // Returns false without a call when a join is already running for the code or there is no join
    // callback.
    if (code.isEmpty() || m_opening.contains(code) || !m_deps.join)
        co_return false;
    QPointer<InviteCards> self(this);
    m_opening.insert(code);
    emit cardsChanged();
    const bool joined = co_await m_deps.join(code);
    // After destruction the result is still returned, but no state is touched.
    if (!self)
        co_return joined;
    m_opening.remove(code);
    emit cardsChanged();
    co_return joined;
}

} // namespace mirvane
