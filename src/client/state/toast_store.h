#pragma once
#include <QObject>
#include <QString>
#include <QVariantList>

#include "client/state/record_list_model.h"

namespace mirvane {

// Short notices shown in a stack over every view. Each one goes away by itself after
// the lifetime (4000 ms) or at once when removed (a click on its card).
class ToastStore : public QObject {
    Q_OBJECT
    // Each entry: {id, message, type ("success", "error", "info"), glyph ("OK", "!", "i")}.
    Q_PROPERTY(QVariantList toasts READ toasts NOTIFY toastsChanged)
    // The same toasts as a list model, for the stack that shows them.
    Q_PROPERTY(mirvane::RecordListModel *model READ model CONSTANT)

public:
    static constexpr int defaultLifetimeMs = 4000;

    explicit ToastStore(QObject *parent = nullptr);

    QVariantList toasts() const { return m_toasts; }
    RecordListModel *model() { return &m_model; }
    // Tests shorten the lifetime instead of waiting four seconds.
    void setLifetimeMs(int ms) { m_lifetimeMs = ms; }

    // Appends a toast and yields its id. An unknown type shows as info.
    Q_INVOKABLE QString add(const QString &message, const QString &type = QStringLiteral("info"));
    Q_INVOKABLE void remove(const QString &id);

    Q_INVOKABLE QString success(const QString &message) { return add(message, QStringLiteral("success")); }
    Q_INVOKABLE QString error(const QString &message) { return add(message, QStringLiteral("error")); }
    Q_INVOKABLE QString info(const QString &message) { return add(message, QStringLiteral("info")); }

    static QString glyphFor(const QString &type);

signals:
    void toastsChanged();

private:
    QVariantList m_toasts;
    RecordListModel m_model;
    int m_lifetimeMs = defaultLifetimeMs;
};

} // namespace mirvane
