/*
 * Connects a QML item to a media room's screen share track. Setting room or userId tears down the
 * old sink and, once both are set, attaches a fresh LatestVideoFrame for that user. The sink wakes
 * the item on its own thread. The newest frame waits in m_pending while m_frameSize records its
 * size. updatePaintNode uploads the frame once into an image node's texture, fitted with its
 * aspect kept. The sink learns the item's size in device pixels on every geometry, window or
 * pixel-ratio change.
 */
#include "client/views/screen_share_video_item.h"

#include "client/views/latest_video_frame.h"
#include "client/voice/media_room_cast.h"

#include <QQuickWindow>
#include <QtMath>
#include <QSGImageNode>

namespace mirvane {

ScreenShareVideoItem::ScreenShareVideoItem(QQuickItem *parent) : QQuickItem(parent)
{
    // Without this flag Qt Quick never calls updatePaintNode.
    setFlag(ItemHasContents, true);
}

// Detaching here stops the sink from waking an item that is gone.
ScreenShareVideoItem::~ScreenShareVideoItem() { detach(); }

QObject *ScreenShareVideoItem::room() const { return m_room.data(); }

void ScreenShareVideoItem::setRoom(QObject *room)
{
    // A room that is not a media room becomes null, which detaches and attaches nothing.
    auto *mediaRoom = asMediaRoom(room);
    if (mediaRoom == m_room)
        return;
    detach();
    m_room = mediaRoom;
    reattach();
    emit roomChanged();
}

void ScreenShareVideoItem::setUserId(const QString &userId)
{
    if (userId == m_userId)
        return;
    detach();
    m_userId = userId;
    reattach();
    emit userIdChanged();
}

void ScreenShareVideoItem::reattach()
{
    if (!m_room || m_userId.isEmpty())
        return;
    // The wake runs onFrame through a queued call on this item's thread.
    m_sink = std::make_shared<LatestVideoFrame>(this, [this] { onFrame(); });
    updateDrawSize();
    // The attached ID is kept apart from m_userId, so detach names the user whose track was
    // attached.
    m_attachedUserId = m_userId;
    m_room->attachVideo(m_userId, TrackSource::ScreenShare, m_sink);
}

void ScreenShareVideoItem::detach()
{
    if (m_sink) {
        // Wakes are stopped first; then the room lets go of the track.
        m_sink->detach();
        if (m_room)
            m_room->detachVideo(m_attachedUserId, TrackSource::ScreenShare);
        m_sink.reset();
    }
    m_attachedUserId.clear();
    m_pending = QImage();
    // Only when a frame had been shown do hasFrame turn false and a repaint drop the node.
    if (!m_frameSize.isEmpty()) {
        m_frameSize = QSize();
        emit hasFrameChanged();
        update();
    }
}

void ScreenShareVideoItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    updateDrawSize();
}

void ScreenShareVideoItem::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange || change == ItemDevicePixelRatioHasChanged)
        updateDrawSize();
}

// Frames come no larger than drawn here, so the copy, the upload and the filtering stay small.
void ScreenShareVideoItem::updateDrawSize()
{
    if (!m_sink)
        return;
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // The size is rounded up: a 300.5 by 200 item at ratio 2 asks for 601 by 400.
    m_sink->setDrawSize(QSize(qCeil(width() * ratio), qCeil(height() * ratio)));
}

void ScreenShareVideoItem::onFrame()
{
    if (m_sink)
        showFrame(m_sink->take());
}

void ScreenShareVideoItem::showFrame(const QImage &frame)
{
    // A null image, such as a take with nothing new, changes nothing.
    if (frame.isNull())
        return;
    m_pending = frame;
    // hasFrameChanged also notifies frameSize, so it fires on every size change, not only for the
    // first frame.
    if (frame.size() != m_frameSize) {
        m_frameSize = frame.size();
        emit hasFrameChanged();
    }
    update();
}

QSGNode *ScreenShareVideoItem::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<QSGImageNode *>(old);
    // With no frame or no window, the node is removed.
    if (m_frameSize.isEmpty() || !window()) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = window()->createImageNode();
        // The node owns its texture, so setting a new one frees the old one.
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
    }
    if (!m_pending.isNull()) {
        // The one upload of this frame; the node frees the previous texture.
        node->setTexture(window()->createTextureFromImage(m_pending));
        m_pending = QImage();
    }
    // When there is still nothing uploaded, the node is dropped instead of being returned without
    // a texture.
    if (!node->texture()) {
        delete node;
        return nullptr;
    }
    // A 1920 by 1080 frame in a 400 by 400 item fits as 400 by 225 and is placed at y 87.5.
    const QSizeF fitted = QSizeF(m_frameSize).scaled(size(), Qt::KeepAspectRatio);
    node->setRect(QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted));
    return node;
}

} // namespace mirvane
