#pragma once
#include <QObject>
#include <QVariantMap>

namespace mirvane {

// The one link waiting for the external-link confirmation. Links never open directly:
// a click stores a request here and the confirmation dialog takes it over.
class LinkOpenRequestStore : public QObject {
    Q_OBJECT
    // {title (text or null), url, host (or null)}, or an empty map when none is pending.
    Q_PROPERTY(QVariantMap pendingLink READ pendingLink NOTIFY pendingLinkChanged)
    Q_PROPERTY(bool hasPendingLink READ hasPendingLink NOTIFY pendingLinkChanged)
public:
    explicit LinkOpenRequestStore(QObject *parent = nullptr);

    QVariantMap pendingLink() const { return m_pendingLink; }
    bool hasPendingLink() const { return !m_pendingLink.isEmpty(); }

    // Only http and https addresses are taken; anything else is refused (false, refused()).
    // A blank title is stored as null.
    Q_INVOKABLE bool requestLinkOpen(const QString &url, const QString &title = {});
    Q_INVOKABLE void clearPendingLink();
    // A link clicked in rendered message content (its href): the link text is the title.
    // Mention hrefs and anything else are not links (false).
    Q_INVOKABLE bool requestFromContentHref(const QString &href);

signals:
    void pendingLinkChanged();
    // A link that may not leave the program was asked for.
    void refused(const QString &url);

private:
    QVariantMap m_pendingLink;
};

} // namespace mirvane
