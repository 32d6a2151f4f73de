#pragma once
#include <QObject>
#include <QUrl>
#include <functional>
#include <optional>

#include <QCoroTask>

namespace mirvane {

class HostServices;
class LinkOpenRequestStore;
class ToastStore;

struct ExternalLinkOpenerDependencies {
    LinkOpenRequestStore &requests;
    ToastStore &toasts;
    HostServices *host = nullptr; // null without the desktop host
    // Without the host: hands the address to the system; false when it refused.
    std::function<bool(const QUrl &)> openInBrowser;
};

// The external-link dialog's "Open": hands the confirmed address to the default browser
// (through the host when there is one) and clears the request on success. A failure keeps
// the request, so the dialog stays with its address.
class ExternalLinkOpener : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool opening READ opening NOTIFY openingChanged)
public:
    explicit ExternalLinkOpener(ExternalLinkOpenerDependencies dependencies, QObject *parent = nullptr);

    bool opening() const { return m_opening; }

    // Opens the pending request's address; does nothing while one is opening.
    Q_INVOKABLE void openPending();
    QCoro::Task<bool> openPendingLink();

    // The address in the browser; the error text when it could not be handed over.
    QCoro::Task<std::optional<QString>> openExternalUrl(QString url);

signals:
    void openingChanged();

private:
    void setOpening(bool opening);

    ExternalLinkOpenerDependencies m_deps;
    bool m_opening = false;
};

} // namespace mirvane
