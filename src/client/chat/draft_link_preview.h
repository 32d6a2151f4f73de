#pragma once
#include <QJsonObject>
#include <QObject>
#include <QTimer>
#include <QVariant>
#include <memory>

#include <QCoroTask>

namespace mirvane {

class CancelSignal;
class RestTransport;

// The link preview of a draft: the first link of the text is resolved 350 ms after the
// text last changed; a newer address cancels the timer or the running request. Dismissing
// suppresses the current address for as long as the draft holds any link.
class DraftLinkPreview : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString url READ url NOTIFY changed)
    Q_PROPERTY(QVariant preview READ previewForQml NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool suppressed READ suppressed NOTIFY changed)
    // Whether the composer shows the card: loading, or a preview of an address not suppressed.
    Q_PROPERTY(bool showsCard READ showsCard NOTIFY changed)
public:
    static constexpr int debounceMs = 350;

    explicit DraftLinkPreview(RestTransport &rest, QObject *parent = nullptr);
    ~DraftLinkPreview() override;

    QString url() const { return m_url; }
    const std::optional<QJsonObject> &preview() const { return m_preview; }
    bool loading() const { return m_loading; }
    bool suppressed() const { return !m_url.isEmpty() && m_url == m_suppressedUrl; }
    bool showsCard() const { return (m_loading || m_preview.has_value()) && !suppressed(); }

    // The draft changed; `disabled` in slash-command mode.
    Q_INVOKABLE void setDraft(const QString &text, bool disabled = false);
    Q_INVOKABLE void dismiss();

signals:
    void changed();

private:
    QVariant previewForQml() const;
    void cancelRunning();
    QCoro::Task<void> resolve(QString url);

    RestTransport &m_rest;
    QTimer m_debounce;
    QString m_url;
    QString m_suppressedUrl;
    bool m_disabled = false;
    std::optional<QJsonObject> m_preview;
    bool m_loading = false;
    std::shared_ptr<CancelSignal> m_running;
    quint64 m_generation = 0;
};

} // namespace mirvane
