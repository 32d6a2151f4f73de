#pragma once
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

#include <QCoroTask>

namespace mirvane {

class ChannelMessageStore;
class HostServices;
class RestTransport;
class ToastStore;

struct MessageActionsDependencies {
    RestTransport &rest;
    ChannelMessageStore &messages;
    ToastStore &toasts;
    HostServices *host = nullptr; // null without the desktop host
    // Without the host: hands a download address to a browser; false when it refused.
    std::function<bool(const QUrl &)> openInBrowser;
};

// The actions of a channel message's item: reply, pin and unpin, delete, report, edit,
// attachment addresses and downloads. Each reports its outcome as the message item shows
// it (toasts, signals for dialogs) and writes the store only when, on resuming, the
// session is the same and the message is still listed.
class MessageActions : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList runningPins READ runningPins NOTIFY runningPinsChanged)
    Q_PROPERTY(QStringList downloadingAttachments READ downloadingAttachments NOTIFY downloadingAttachmentsChanged)
    Q_PROPERTY(bool reportSubmitting READ reportSubmitting NOTIFY reportSubmittingChanged)
    Q_PROPERTY(bool insideDesktopHost READ insideDesktopHost CONSTANT)
public:
    enum class ReportOutcome { Sent, AlreadySent, Failed };
    Q_ENUM(ReportOutcome)

    explicit MessageActions(MessageActionsDependencies dependencies, QObject *parent = nullptr);

    QStringList runningPins() const { return m_runningPins.values(); }
    QStringList downloadingAttachments() const { return m_downloading.values(); }
    bool reportSubmitting() const { return m_reportSubmitting; }
    bool insideDesktopHost() const { return m_deps.host != nullptr; }
    Q_INVOKABLE bool isPinRunning(const QString &messageId) const { return m_runningPins.contains(messageId); }
    Q_INVOKABLE bool isDownloading(const QString &attachmentId) const { return m_downloading.contains(attachmentId); }

    Q_INVOKABLE void reply(const QJsonObject &message);
    Q_INVOKABLE void togglePin(const QString &channelId, const QString &messageId);
    // After the user confirmed the question.
    Q_INVOKABLE void remove(const QString &channelId, const QString &messageId);
    Q_INVOKABLE void report(const QString &channelId, const QString &messageId, const QString &reason);
    // `encodedText` is the edit field's text with its mentions encoded as tokens.
    Q_INVOKABLE void edit(const QString &channelId, const QString &messageId, const QString &encodedText);
    Q_INVOKABLE void download(const QString &channelId, const QString &messageId, const QString &attachmentId,
                              const QString &fileName);
    Q_INVOKABLE void requestImageAddress(const QString &channelId, const QString &messageId,
                                         const QString &attachmentId);

    QCoro::Task<bool> setPinned(QString channelId, QString messageId, bool pinned);
    QCoro::Task<bool> deleteMessage(QString channelId, QString messageId);
    QCoro::Task<ReportOutcome> submitReport(QString channelId, QString messageId, QString reason);
    // True when edit mode ends (saved, or nothing changed); false keeps it.
    QCoro::Task<bool> saveEdit(QString channelId, QString messageId, QString encodedText);
    QCoro::Task<void> downloadAttachment(QString channelId, QString messageId, QString attachmentId,
                                         QString fileName);
    // A fresh address for showing or saving the attachment; empty on failure.
    QCoro::Task<QString> attachmentAddress(QString channelId, QString messageId, QString attachmentId);

signals:
    void runningPinsChanged();
    void downloadingAttachmentsChanged();
    void reportSubmittingChanged();
    // The pins panel refreshes after a pin change.
    void pinChanged(const QString &channelId, const QString &messageId);
    // The report dialog closes when `close` is true.
    void reportFinished(const QString &messageId, bool close);
    // Edit mode ends when `ended` is true.
    void editFinished(const QString &messageId, bool ended);
    void imageAddressReady(const QString &attachmentId, const QString &url);

private:
    bool targetExists(quint64 session, const QString &channelId, const QString &messageId) const;
    void setReportSubmitting(bool submitting);

    MessageActionsDependencies m_deps;
    QSet<QString> m_runningPins;
    QSet<QString> m_downloading;
    bool m_reportSubmitting = false;
};

} // namespace mirvane
