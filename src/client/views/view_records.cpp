#include "client/views/view_records.h"

#include "client/state/notification_entry_text.h"
#include "client/state/store_types.h"
#include "client/state/workspace_store.h"

#include <QJSValue>
#include <QJsonObject>
#include <QMap>
#include <QQmlContext>
#include <QQmlEngine>

namespace mirvane {

namespace {

QVariant unwrap(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<QJSValue>() ? value.value<QJSValue>().toVariant() : value;
}

QJsonObject recordOf(const QVariant &value)
{
    const QVariant plain = unwrap(value);
    if (plain.metaType() == QMetaType::fromType<QJsonObject>())
        return plain.value<QJsonObject>();
    return QJsonObject::fromVariantMap(plain.toMap());
}

QVariantList toVariantList(const RecordList &records)
{
    QVariantList out;
    out.reserve(records.size());
    for (const QJsonObject &record : records)
        out.append(record.toVariantMap());
    return out;
}

} // namespace

ViewRecords::ViewRecords(WorkspaceStore *workspace, QObject *parent) : QObject(parent), m_workspace(workspace) {}

QVariantList ViewRecords::list(const QVariant &records) const
{
    const QVariant plain = unwrap(records);
    if (plain.metaType() == QMetaType::fromType<RecordList>())
        return toVariantList(plain.value<RecordList>());
    if (plain.canConvert<QVariantList>())
        return plain.toList();
    return {};
}

QVariantList ViewRecords::listIn(const QVariant &map, const QString &key) const
{
    const QVariant plain = unwrap(map);
    if (plain.metaType() == QMetaType::fromType<RecordListMap>())
        return toVariantList(plain.value<RecordListMap>().value(key));
    return list(plain.toMap().value(key));
}

int ViewRecords::countIn(const QVariant &map, const QString &key) const
{
    const QVariant plain = unwrap(map);
    if (plain.metaType() == QMetaType::fromType<CountMap>())
        return plain.value<CountMap>().value(key);
    if (plain.metaType() == QMetaType::fromType<QMap<QString, int>>())
        return plain.value<QMap<QString, int>>().value(key);
    return plain.toMap().value(key).toInt();
}

QString ViewRecords::notificationKindKey(const QVariant &item) const
{
    return notificationEntry::kindLabelKey(recordOf(item));
}

QString ViewRecords::notificationHeadline(const QVariant &item) const
{
    return notificationEntry::headline(recordOf(item));
}

QString ViewRecords::notificationPreview(const QVariant &item) const
{
    return notificationEntry::preview(recordOf(item));
}

QString ViewRecords::notificationAvatarLetter(const QVariant &item) const
{
    return notificationEntry::avatarLetter(recordOf(item));
}

QString ViewRecords::notificationContext(const QVariant &item) const
{
    if (!m_workspace)
        return notificationEntry::contextLine(recordOf(item), {}, {});
    return notificationEntry::contextLine(recordOf(item), m_workspace->servers(), m_workspace->channels());
}

QString ViewRecords::badgeText(int count) const { return notificationEntry::badgeText(count); }

void exposeViewRecords(QQmlEngine &engine, ViewRecords &records)
{
    engine.rootContext()->setContextProperty(QStringLiteral("ViewRecords"), &records);
}

} // namespace mirvane
