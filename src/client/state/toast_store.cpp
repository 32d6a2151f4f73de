/*
 * Keeps toasts as a list of variant maps. add appends one and schedules its removal after
 * m_lifetimeMs. Every change emits toastsChanged, and the constructor connects that signal to
 * rebuilding m_model's records, so the model follows the list.
 */
#include "client/state/toast_store.h"

#include <QRandomGenerator>
#include <QTimer>
#include <QVariantMap>

namespace mirvane {

namespace {

QString randomId()
{
    // Keeps the top 52 bits of a 64-bit random number and writes them in base 36.
    return QString::number(QRandomGenerator::global()->generate64() >> 12, 36);
}

QString knownType(const QString &type)
{
    if (type == QLatin1String("success") || type == QLatin1String("error"))
        return type;
    return QStringLiteral("info");
}

} // namespace

ToastStore::ToastStore(QObject *parent) : QObject(parent)
{
    connect(this, &ToastStore::toastsChanged, this, [this] {
        QList<QJsonObject> records;
        records.reserve(m_toasts.size());
        for (const QVariant &toast : std::as_const(m_toasts))
            records << QJsonObject::fromVariantMap(toast.toMap());
        m_model.setRecords(records);
    });
}

QString ToastStore::glyphFor(const QString &type)
{
    if (type == QLatin1String("success"))
        return QStringLiteral("OK");
    if (type == QLatin1String("error"))
        return QStringLiteral("!");
    return QStringLiteral("i");
}

QString ToastStore::add(const QString &message, const QString &type)
{
    const QString id = randomId();
    const QString kind = knownType(type);
    QVariantList next = m_toasts;
    next.append(QVariantMap{{QStringLiteral("id"), id},
                            {QStringLiteral("message"), message},
                            {QStringLiteral("type"), kind},
                            {QStringLiteral("glyph"), glyphFor(kind)}});
    m_toasts = next;
    emit toastsChanged();
    // The timer uses this store as context, so it cannot fire after the store is destroyed. If the
    // toast is already gone, remove finds nothing and emits nothing.
    QTimer::singleShot(m_lifetimeMs, this, [this, id] { remove(id); });
    return id;
}

void ToastStore::remove(const QString &id)
{
    QVariantList next;
    for (const QVariant &toast : std::as_const(m_toasts)) {
        if (toast.toMap().value(QStringLiteral("id")).toString() != id)
            next.append(toast);
    }
    if (next.size() == m_toasts.size())
        return;
    m_toasts = next;
    emit toastsChanged();
}

} // namespace mirvane
