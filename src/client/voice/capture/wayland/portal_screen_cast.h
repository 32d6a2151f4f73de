#pragma once
#include "client/portal/portal_request.h"
#include "client/voice/capture/wayland/screen_cast_reply.h"

#include <QCoroTask>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <chrono>

namespace mirvane {

// What a screen cast start came to. On success `fd` is the PipeWire remote the portal
// opened for the session (the caller owns it) and `stream` its node.
struct ScreenCastStart {
    enum class Outcome { Started, Cancelled, Failed };
    Outcome outcome = Outcome::Failed;
    QString error;
    ScreenCastStream stream;
    int fd = -1;
};

// A screen cast through the desktop portal (org.freedesktop.portal.ScreenCast): the
// portal's own picker chooses a screen or a window, PipeWire carries it. Every step
// answers through a Request object whose handle is listened to before the call.
class PortalScreenCast final : public QObject {
    Q_OBJECT
public:
    static constexpr const char *serviceName = "org.freedesktop.portal.Desktop";
    static constexpr const char *objectPath = "/org/freedesktop/portal/desktop";
    static constexpr const char *interfaceName = "org.freedesktop.portal.ScreenCast";

    explicit PortalScreenCast(QDBusConnection bus, QObject *parent = nullptr);
    ~PortalScreenCast() override; // closes the session

    // A call reading one of the interface's properties.
    static QDBusMessage propertyCall(const QString &name);
    // The interface's version, 0 when the portal does not offer it.
    QCoro::Task<uint> version();
    // CreateSession, SelectSources (a screen or a window, the cursor drawn in when the portal
    // can, nothing remembered), Start (the portal's picker) and OpenPipeWireRemote.
    QCoro::Task<ScreenCastStart> start();
    // Closes the session (a start in progress ends as failed); `closed` is not emitted.
    void close();

    // How long the portal's picker may stay open.
    static constexpr std::chrono::minutes pickerTimeout{5};

signals:
    // The portal ended the session (the user stopped it from the desktop, the source went).
    void closed();

private slots:
    void onSessionClosed();

private:
    using Answer = PortalAnswer;
    QDBusMessage portalCall(const QString &method) const;
    QString nextToken();
    QCoro::Task<Answer> ask(QDBusMessage call, QString token, std::chrono::milliseconds timeout);
    QCoro::Task<ScreenCastStart> selectAndStart(uint version);

    QDBusConnection m_bus;
    QString m_session;
    QPointer<PortalRequest> m_request; // the request being waited for
    quint64 m_tokens = 0;
    quint64 m_generation = 0; // a close makes the start in progress stale
};

} // namespace mirvane
