#pragma once
#include <QObject>
#include <QString>
#include <optional>

#include <QCoroTask>

namespace mirvane {

class RestTransport;
class ToastStore;

// The signed-in user's private note on another user, as the profile dialog and the member
// popout edit it: the working and the last saved text, at most 512 characters, loaded
// once per opening and saved (trimmed) only when it changed. One save runs at a time; a
// second request waits for the first.
class PrivateNote : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(int limit READ noteLimit CONSTANT)
public:
    static constexpr int limit = 512;

    // failureKey: the error toast shown when a save fails.
    PrivateNote(RestTransport &rest, ToastStore &toasts, QString failureKey, QObject *parent = nullptr);

    QString text() const { return m_text; }
    // Typed text, cut at the limit.
    void setText(const QString &text);
    bool loading() const { return m_loading; }
    bool saving() const { return m_saving; }
    QString userId() const { return m_userId; }
    int noteLimit() const { return limit; }

    // Starts a note for a user (empty: none): both texts empty and loading.
    void begin(const QString &userId);
    // The fetched note (nullopt: the fetch failed, the note stays empty and editable).
    void loaded(const std::optional<QString> &content);
    // Fetches the note of the user begun last.
    QCoro::Task<void> load();
    // Saves when the text differs from the last saved text; false when the save failed.
    QCoro::Task<bool> save();
    void clear() { begin({}); }

signals:
    void changed();
    void saveFinished();

private:
    RestTransport &m_rest;
    ToastStore &m_toasts;
    QString m_failureKey;
    QString m_userId;
    quint64 m_generation = 0;
    QString m_text;
    QString m_saved;
    bool m_loading = false;
    bool m_saving = false;
};

} // namespace mirvane
