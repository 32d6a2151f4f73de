/*
 * Lists the built-in emoji followed by the custom emoji of one source, fetched on demand.
 * setSource drops the custom rows and raises a generation counter. opened starts loadCustom only
 * when nothing is loaded and no load is running. customChanged raises the generation and clears
 * the loaded flag, but keeps the current rows until the next opening replaces them. A reply is
 * applied only while the generation it started under is still current.
 */
#include "client/chat/emoji_picker_model.h"

#include "client/api/json_read.h"
#include "client/api/server_api.h"
#include "client/api/user_api.h"
#include "client/chat/reactions.h"

#include <QPointer>

namespace mirvane {

EmojiPickerModel::EmojiPickerModel(RestTransport &rest, QObject *parent) : QAbstractListModel(parent), m_rest(rest) {}

void EmojiPickerModel::setSource(const QString &source)
{
    if (source == m_source)
        return;
    m_source = source;
    ++m_sourceGeneration;
    m_loaded = false;
    setLoading(false);
    setCustom({});
    emit sourceChanged();
}

void EmojiPickerModel::opened()
{
    if (!m_source.isEmpty() && !m_loaded && !m_loading)
        loadCustom();
}

void EmojiPickerModel::customChanged(const QString &source)
{
    if (source != m_source)
        return;
    ++m_sourceGeneration;
    m_loaded = false;
    setLoading(false);
}

QCoro::Task<void> EmojiPickerModel::loadCustom()
{
    if (m_source.isEmpty())
        co_return;
    QPointer<EmojiPickerModel> self(this);
    // If setSource or customChanged runs before the reply arrives, they have already cleared the
    // loading flag, so the early return below leaves nothing marked as loading.
    const quint64 generation = m_sourceGeneration;
    setLoading(true);
    ReplyTask call = m_source == u"global" ? userApi::getEmojis(m_rest) : serverApi::getEmojis(m_rest, m_source);
    const ApiReply reply = co_await std::move(call);
    if (!self || generation != m_sourceGeneration)
        co_return;
    setLoading(false);
    // A failure leaves the list empty and shows nothing else.
    if (!reply.ok())
        co_return;
    QList<QJsonObject> custom;
    // Entries whose id is empty are left out of the list.
    for (const QJsonObject &emoji : json::objects(reply.body)) {
        if (!json::text(emoji, u"id").isEmpty())
            custom.append(emoji);
    }
    // Only a successful reply marks the source as loaded; after a failure, the next opened call
    // tries again.
    m_loaded = true;
    setCustom(std::move(custom));
}

void EmojiPickerModel::setCustom(QList<QJsonObject> custom)
{
    // Custom rows always follow the built-in ones, so their row numbers are offset by that count.
    // With 100 built-in and 3 custom held, rows 100 to 102 are removed before the new list is
    // inserted from row 100.
    const int unicodeRows = int(reactions::builtInEmoji().size());
    if (!m_custom.isEmpty()) {
        beginRemoveRows({}, unicodeRows, unicodeRows + int(m_custom.size()) - 1);
        m_custom.clear();
        endRemoveRows();
    }
    if (!custom.isEmpty()) {
        beginInsertRows({}, unicodeRows, unicodeRows + int(custom.size()) - 1);
        m_custom = std::move(custom);
        endInsertRows();
    }
    emit customCountChanged();
}

void EmojiPickerModel::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    emit customLoadingChanged();
}

int EmojiPickerModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(reactions::builtInEmoji().size() + m_custom.size());
}

QVariant EmojiPickerModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QStringList &builtIn = reactions::builtInEmoji();
    if (index.row() < builtIn.size()) {
        const QString &emoji = builtIn.at(index.row());
        switch (role) {
        case SectionRole:
            return QStringLiteral("unicode");
        case EmojiRole:
        case NameRole:
        case TitleRole:
            return emoji;
        default:
            return {};
        }
    }
    // Rows past the built-in range index into the custom list, shifted down by the built-in count.
    const QJsonObject &custom = m_custom.at(index.row() - builtIn.size());
    switch (role) {
    case SectionRole:
        return QStringLiteral("custom");
    case CustomEmojiRole:
        return custom.toVariantMap();
    case NameRole:
        return json::text(custom, u"name");
    case ImageUrlRole:
        return json::text(custom, u"imageUrl");
    case TitleRole: {
        const QString name = json::text(custom, u"name");
        // An external emoji shows its source server's name after its own name, when that server
        // name is not empty.
        if (json::boolean(custom, u"isExternal") && !json::text(custom, u"sourceServerName").isEmpty())
            return name + QStringLiteral(" • ") + json::text(custom, u"sourceServerName");
        return name;
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> EmojiPickerModel::roleNames() const
{
    return {{SectionRole, "section"}, {EmojiRole, "emoji"},   {CustomEmojiRole, "customEmoji"},
            {NameRole, "name"},       {TitleRole, "title"}, {ImageUrlRole, "imageUrl"}};
}

} // namespace mirvane
