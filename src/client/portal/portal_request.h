#pragma once
#include <QCoroTask>
#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>
#include <chrono>
#include <optional>

namespace mirvane {

// How a portal request ended: `answered` false when the portal did not answer in time;
// otherwise its response code (0 success, 1 cancelled by the user, 2 other) and results.
struct PortalAnswer {
    bool answered = false;
    uint code = 2;
    QVariantMap results;
};

// One call of the desktop portal that answers later through a Request object: the
// org.freedesktop.portal.Request Response signal on the handle path. The handle is known
// before the call (it is built from our bus name and a token of ours), so the answer is
// listened for before it can be sent.
class PortalRequest final : public QObject {
    Q_OBJECT
public:
    // Listens on the handle for `token`.
    PortalRequest(QDBusConnection bus, const QString &portalService, const QString &token);
    ~PortalRequest() override;

    // The handle the portal will use for `token` on `bus`.
    static QString handlePath(const QDBusConnection &bus, const QString &token);
    // The portal named another handle in its reply (older portals do): listen there instead.
    void follow(const QString &handle);
    // Stops waiting: a pending answer() ends, from the event loop, as not answered.
    void abandon();

    // The portal's answer, waiting at most `timeout` for it.
    QCoro::Task<PortalAnswer> answer(std::chrono::milliseconds timeout);
    // The results when the portal answered with success (0) within `timeout`; nullopt when
    // the user cancelled, the portal failed or did not answer.
    QCoro::Task<std::optional<QVariantMap>> results(std::chrono::milliseconds timeout);

signals:
    void answered();

private slots:
    void onResponse(uint code, const QVariantMap &results);

private:
    bool listen(const QString &path);
    void stopListening();

    QDBusConnection m_bus;
    QString m_service;
    QString m_path;
    bool m_answered = false;
    bool m_abandoned = false;
    uint m_code = 2;
    QVariantMap m_results;
};

} // namespace mirvane
