#pragma once
#include "client/state/record_list_model.h"
#include "client/voice/screen_share_media.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QTimer>
#include <optional>

namespace mirvane {

// Our own source picker for a screen share: the screens and the other programs' top-level
// windows, each with a thumbnail refreshed every two seconds while the picker is open.
// `pick()` opens it and ends with the chosen source, or nullopt when the user cancelled.
class ScreenSourcePicker : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    // Sources {id, kind ("screen" or "window"), label, thumbnail (a data URL)}.
    Q_PROPERTY(mirvane::RecordListModel *sources READ sources CONSTANT)
public:
    // Where the sources come from; the default lists the real screens and windows.
    struct Source {
        ScreenSource source;
        QImage thumbnail;
    };
    using Lister = std::function<QList<Source>()>;

    explicit ScreenSourcePicker(QObject *parent = nullptr);
    void setLister(Lister lister) { m_lister = std::move(lister); }

    bool isOpen() const { return m_open; }
    RecordListModel *sources() { return &m_sources; }

    QCoro::Task<std::optional<ScreenSource>> pick();
    Q_INVOKABLE void choose(const QString &id);
    Q_INVOKABLE void cancel();

    // The real screens and windows with their thumbnails.
    static QList<Source> listSystemSources();

signals:
    void openChanged();
    void finished();

private:
    void refresh();
    void finish(std::optional<ScreenSource> chosen);

    Lister m_lister;
    bool m_open = false;
    RecordListModel m_sources{this, QStringLiteral("id")};
    QHash<QString, ScreenSource> m_byId;
    std::optional<ScreenSource> m_chosen;
    QTimer m_refresh;
};

} // namespace mirvane
