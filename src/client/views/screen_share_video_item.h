#pragma once
#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <memory>

namespace mirvane {

class LatestVideoFrame;
class MediaRoom;

// Draws a participant's screen share video from the room, fitted into the item with its
// aspect kept. Frames arrive on a media thread into a one-frame slot, no larger than the
// item draws them; each drawn frame is uploaded once as a texture.
class ScreenShareVideoItem : public QQuickItem {
    Q_OBJECT
    Q_PROPERTY(QObject *room READ room WRITE setRoom NOTIFY roomChanged)
    Q_PROPERTY(QString userId READ userId WRITE setUserId NOTIFY userIdChanged)
    Q_PROPERTY(bool hasFrame READ hasFrame NOTIFY hasFrameChanged)
    Q_PROPERTY(QSize frameSize READ frameSize NOTIFY hasFrameChanged)
public:
    explicit ScreenShareVideoItem(QQuickItem *parent = nullptr);
    ~ScreenShareVideoItem() override;

    QObject *room() const;
    void setRoom(QObject *room);
    QString userId() const { return m_userId; }
    void setUserId(const QString &userId);
    bool hasFrame() const { return !m_frameSize.isEmpty(); }
    QSize frameSize() const { return m_frameSize; }

    // For tests and previews: draws this image as if it came from the room.
    Q_INVOKABLE void showFrame(const QImage &frame);

signals:
    void roomChanged();
    void userIdChanged();
    void hasFrameChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void reattach();
    void detach();
    void onFrame();
    void updateDrawSize();

    QPointer<MediaRoom> m_room;
    QString m_userId;
    QString m_attachedUserId;
    std::shared_ptr<LatestVideoFrame> m_sink;
    QImage m_pending; // taken from the sink, waiting for the render thread
    QSize m_frameSize;
};

} // namespace mirvane
