#pragma once
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

namespace mirvane {

namespace hub_status {
inline constexpr const char *disconnected = "disconnected";
inline constexpr const char *connecting = "connecting";
inline constexpr const char *connected = "connected";
inline constexpr const char *error = "error";
} // namespace hub_status

// What the views know about the hub connection: its status, the last measured latency
// and who is typing where. `typing` maps a scope id (channel or conversation) to a list
// of typing entries {channelId, userId, username, displayName}; it is replaced whole on
// every change.
class HubStatusStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(QVariant latencyMs READ latencyValue NOTIFY latencyMsChanged)
    Q_PROPERTY(QJsonObject typing READ typing NOTIFY typingChanged)

public:
    explicit HubStatusStore(QObject *parent = nullptr);

    QString status() const { return m_status; }
    std::optional<int> latencyMs() const { return m_latencyMs; }
    QVariant latencyValue() const { return m_latencyMs ? QVariant(*m_latencyMs) : QVariant(); }
    QJsonObject typing() const { return m_typing; }

    // The own presence views show: offline unless the hub is connecting or connected.
    Q_INVOKABLE QString effectivePresence(const QString &preference) const;

public slots:
    void setStatus(const QString &status);
    void setLatency(std::optional<int> latencyMs);
    // Replaces any entry of the same user in that scope, appending the new one.
    void setTyping(const QString &scopeId, const QJsonObject &entry);
    void clearTyping(const QString &scopeId, const QString &userId);
    void reset();

signals:
    void statusChanged();
    void latencyMsChanged();
    void typingChanged();

private:
    void replaceTyping(QJsonObject typing);

    QString m_status = QString::fromLatin1(hub_status::disconnected);
    std::optional<int> m_latencyMs;
    QJsonObject m_typing;
};

} // namespace mirvane
