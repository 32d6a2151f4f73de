#pragma once
#include "client/social/private_note.h"

#include <QJsonObject>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QVariantList>
#include <functional>
#include <optional>

#include <QCoroTask>

namespace mirvane {

class AuthStore;
class HubStatusStore;
class PresencePreferenceStore;
class RestTransport;
class ToastStore;
class WorkspaceStore;

struct MemberPopoutDependencies {
    RestTransport &rest;
    WorkspaceStore &workspace;
    AuthStore &auth;
    HubStatusStore &hubStatus;
    PresencePreferenceStore &presence;
    ToastStore &toasts;
    // Opens the full profile dialog for a user in a server.
    std::function<void(QString userId, QString serverId)> openProfile;
};

namespace memberPopout {

// The banner's colour: that of the member's highest non-default role, or the default when
// that role has none (a lower role's colour does not count) or the member has no role.
QString bannerColor(const QJsonObject &member, const QList<QJsonObject> &roles);
// The member's non-default roles, highest first, each {id, name, color} (color may be empty).
QVariantList roleChips(const QJsonObject &member, const QList<QJsonObject> &roles);
// Where the popout goes beside its anchor, kept inside the window.
QPointF placement(const QRectF &anchor, QSizeF size, QSizeF window);

} // namespace memberPopout

// The member popout: the one open request (server, user, anchor, source), what it shows of
// the member (banner colour, roles, presence, joined time) and the private note. Shown
// while its member is in the server's member list; closes when the member leaves it.
// Views reach it as "MemberPopout".
class MemberPopout : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    Q_PROPERTY(QString userId READ userId NOTIFY openChanged)
    Q_PROPERTY(QString serverId READ serverId NOTIFY openChanged)
    Q_PROPERTY(QString source READ source NOTIFY openChanged)
    Q_PROPERTY(QRectF anchorRect READ anchorRect NOTIFY openChanged)
    Q_PROPERTY(QString label READ label NOTIFY memberChanged)
    Q_PROPERTY(QString username READ username NOTIFY memberChanged)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY memberChanged)
    Q_PROPERTY(bool isBot READ isBot NOTIFY memberChanged)
    Q_PROPERTY(QString presence READ presence NOTIFY memberChanged)
    Q_PROPERTY(QString joinedText READ joinedText NOTIFY memberChanged)
    Q_PROPERTY(QString bannerColor READ bannerColor NOTIFY memberChanged)
    // The role chips shown: the first 4 until expanded; moreRoles counts the hidden ones.
    Q_PROPERTY(QVariantList roles READ shownRoles NOTIFY memberChanged)
    Q_PROPERTY(int moreRoles READ moreRoles NOTIFY memberChanged)
    Q_PROPERTY(mirvane::PrivateNote *note READ note CONSTANT)
public:
    static constexpr int chipsBeforeExpansion = 4;

    explicit MemberPopout(MemberPopoutDependencies dependencies, QObject *parent = nullptr);

    bool isOpen() const { return m_request.has_value(); }
    QString userId() const { return m_request ? m_request->userId : QString(); }
    QString serverId() const { return m_request ? m_request->serverId : QString(); }
    QString source() const { return m_request ? m_request->source : QString(); }
    QRectF anchorRect() const { return m_request ? m_request->anchor : QRectF(); }
    QString label() const;
    QString username() const;
    QString avatarUrl() const;
    bool isBot() const;
    QString presence() const;
    QString joinedText() const;
    QString bannerColor() const;
    QVariantList shownRoles() const;
    int moreRoles() const;
    PrivateNote *note() { return &m_note; }

    // source: "member-list", "message-author" or "message-mention". Nothing opens for a
    // user who is not in the server's member list.
    Q_INVOKABLE void openPopout(const QString &serverId, const QString &userId, const QRectF &anchorRect,
                                const QString &source);
    // Saves the note, then closes unless another popout was opened meanwhile.
    Q_INVOKABLE void closePopout() { closeAfterSaving(); }
    Q_INVOKABLE void saveNote() { m_note.save(); }
    Q_INVOKABLE void expandRoles();
    // Saves the note, closes and opens the full profile of the member in this server.
    Q_INVOKABLE void openFullProfile() { openProfileAfterSaving(); }
    Q_INVOKABLE QPointF placement(QSizeF size, QSizeF window) const;

    QCoro::Task<void> closeAfterSaving();
    QCoro::Task<void> openProfileAfterSaving();

signals:
    void openChanged();
    void memberChanged();

private:
    struct Request {
        quint64 number = 0;
        QString serverId;
        QString userId;
        QRectF anchor;
        QString source;
    };
    std::optional<QJsonObject> member() const;
    void followMembers();
    void closeNow();

    MemberPopoutDependencies m_deps;
    std::optional<Request> m_request;
    quint64 m_requests = 0;
    bool m_rolesExpanded = false;
    PrivateNote m_note;
};

} // namespace mirvane
