#pragma once
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

class QQmlEngine;

namespace mirvane {

class WorkspaceStore;

// What views need from C++ beyond the stores themselves: store fields in shapes QML can
// walk (records as plain objects) and the notification centre's entry texts, which are
// computed once in C++. Stateless apart from the workspace store it reads names from.
// Views reach it as "ViewRecords".
class ViewRecords : public QObject {
    Q_OBJECT
public:
    explicit ViewRecords(WorkspaceStore *workspace = nullptr, QObject *parent = nullptr);

    // A record list (a store field, or a list QML already holds) as a list of objects.
    Q_INVOKABLE QVariantList list(const QVariant &records) const;
    // The list under key in a map of record lists (for example channels by server id).
    Q_INVOKABLE QVariantList listIn(const QVariant &map, const QString &key) const;
    // The number under key in a count map; 0 when absent.
    Q_INVOKABLE int countIn(const QVariant &map, const QString &key) const;

    // Notification centre entry texts in the current language.
    Q_INVOKABLE QString notificationKindKey(const QVariant &item) const;
    Q_INVOKABLE QString notificationHeadline(const QVariant &item) const;
    Q_INVOKABLE QString notificationPreview(const QVariant &item) const;
    Q_INVOKABLE QString notificationAvatarLetter(const QVariant &item) const;
    Q_INVOKABLE QString notificationContext(const QVariant &item) const;
    // The launcher badge: the count, or "99+" above 99.
    Q_INVOKABLE QString badgeText(int count) const;

private:
    WorkspaceStore *m_workspace;
};

// Makes `records` reachable from every QML file of engine as "ViewRecords".
void exposeViewRecords(QQmlEngine &engine, ViewRecords &records);

} // namespace mirvane
