/*
 * Builds the list of screens and windows a user can share and runs one pick at a time as a
 * coroutine. pick() fills the list through the lister, opens the picker, starts the two-second
 * refresh timer and suspends until finished is emitted. choose(), cancel() or a newer pick() all
 * end it through finish(), which stores the result in m_chosen before emitting. Each refresh
 * rebuilds m_byId and the record model from the same listing.
 */
#include "client/views/screen_source_picker.h"

#include "client/views/x11_window_list.h"

#include <QBuffer>
#include <QCoroSignal>
#include <QGuiApplication>
#include <QJsonObject>
#include <QPixmap>
#include <QPointer>
#include <QScreen>

namespace mirvane {

namespace {

const QSize thumbnailSize(320, 180);

// Encodes as JPEG at quality 80 inside a base64 data URL; a null image gives an empty string, so
// that record carries no picture.
QString dataUrl(const QImage &thumbnail)
{
    if (thumbnail.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    thumbnail.save(&buffer, "JPG", 80);
    return QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(bytes.toBase64());
}

QImage shrink(const QPixmap &grab)
{
    // Fits inside 320×180 keeping the aspect ratio: a 1920×1080 grab becomes 320×180, a 1280×1024
    // grab becomes 225×180; a failed grab stays null.
    return grab.isNull() ? QImage() : grab.toImage().scaled(thumbnailSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

ScreenSourcePicker::ScreenSourcePicker(QObject *parent) : QObject(parent), m_lister(&ScreenSourcePicker::listSystemSources)
{
    m_refresh.setInterval(2000);
    connect(&m_refresh, &QTimer::timeout, this, &ScreenSourcePicker::refresh);
}

QList<ScreenSourcePicker::Source> ScreenSourcePicker::listSystemSources()
{
    QList<Source> found;
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (QScreen *screen : screens) {
        // The label falls back to the model when the name is empty, but the id stays the name
        // either way.
        const QString label = screen->name().isEmpty() ? screen->model() : screen->name();
        found << Source{ScreenSource{ScreenSource::Kind::Screen, screen->name(), label}, shrink(screen->grabWindow(0))};
    }
    QScreen *primary = QGuiApplication::primaryScreen();
    // Window thumbnails are grabbed through the primary screen by the native id parsed from the
    // source id; with no primary screen they stay null.
    for (const ScreenSource &window : listShareableWindows())
        found << Source{window, primary ? shrink(primary->grabWindow(WId(window.id.toULongLong()))) : QImage()};
    return found;
}

void ScreenSourcePicker::refresh()
{
    QList<QJsonObject> records;
    // Clearing here means only ids from the latest listing can be chosen.
    m_byId.clear();
    for (const Source &entry : m_lister()) {
        // The kind prefix keeps a screen and a window with the same raw id apart, e.g. screen:0
        // and window:0.
        const QString id = (entry.source.kind == ScreenSource::Kind::Screen ? QStringLiteral("screen:") : QStringLiteral("window:"))
            + entry.source.id;
        m_byId.insert(id, entry.source);
        records << QJsonObject{{QStringLiteral("id"), id},
                               {QStringLiteral("kind"), entry.source.kind == ScreenSource::Kind::Screen ? QStringLiteral("screen")
                                                                                                         : QStringLiteral("window")},
                               {QStringLiteral("label"), entry.source.label},
                               {QStringLiteral("thumbnail"), dataUrl(entry.thumbnail)}};
    }
    m_sources.setRecords(records);
}

QCoro::Task<std::optional<ScreenSource>> ScreenSourcePicker::pick()
{
    // A second request takes over the open picker: the earlier one ends as cancelled.
    if (m_open)
        finish(std::nullopt);
    // If the picker is destroyed while suspended below, the guard turns the result into nullopt
    // instead of touching freed members.
    QPointer<ScreenSourcePicker> self(this);
    m_chosen.reset();
    refresh();
    m_open = true;
    emit openChanged();
    m_refresh.start();
    co_await qCoro(this, &ScreenSourcePicker::finished);
    if (!self)
        co_return std::nullopt;
    // Exchanging leaves m_chosen empty for the next pick.
    co_return std::exchange(m_chosen, std::nullopt);
}

void ScreenSourcePicker::choose(const QString &id)
{
    // Ids not in the latest listing, and calls while closed, are ignored.
    if (m_open && m_byId.contains(id))
        finish(m_byId.value(id));
}

void ScreenSourcePicker::cancel()
{
    if (m_open)
        finish(std::nullopt);
}

// The choice is stored and the timer stopped before finished is emitted, because the resumed
// pick() reads m_chosen straight away.
void ScreenSourcePicker::finish(std::optional<ScreenSource> chosen)
{
    m_refresh.stop();
    m_chosen = std::move(chosen);
    m_open = false;
    emit openChanged();
    emit finished();
}

} // namespace mirvane
