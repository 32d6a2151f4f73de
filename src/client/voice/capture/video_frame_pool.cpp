/*
 * Hands out QImages backed by pooled raw buffers. `image` takes a free buffer of the current byte
 * size or allocates one, then wraps it with a Lent record as the image's cleanup info. When the
 * last copy of the image is destroyed, `giveBack` returns the buffer to the pool through a weak
 * pointer. If the pool is already gone, the buffer is simply freed.
 */
#include "client/voice/capture/video_frame_pool.h"

#include <new>

namespace mirvane {

// What an image's cleanup gets: its buffer and the pool it came from (or none left).
struct VideoFramePool::Lent {
    std::weak_ptr<VideoFramePool> pool;
    std::unique_ptr<unsigned char[]> buffer;
    std::size_t bytes = 0;
};

QImage VideoFramePool::image(QSize size, QImage::Format format)
{
    if (size.isEmpty() || size.width() > 16384 || size.height() > 16384)
        return {};
    // Every image is four bytes a pixel with no row padding, so 1280x800 needs 4,096,000 bytes.
    // That count is the only reuse key, so two sizes with the same area share buffers.
    const std::size_t bytes = std::size_t(size.width()) * std::size_t(size.height()) * 4;
    std::unique_ptr<unsigned char[]> buffer;
    {
        std::lock_guard lock(m_mutex);
        if (m_bytes != bytes) {
            m_free.clear(); // another size: the old buffers are no use
            m_bytes = bytes;
        }
        if (!m_free.empty()) {
            buffer = std::move(m_free.back());
            m_free.pop_back();
        }
    }
    if (!buffer) {
        buffer.reset(new (std::nothrow) unsigned char[bytes]);
        if (!buffer)
            return {};
    }
    // The Lent record owns the buffer until the cleanup runs and deletes the record.
    auto *lent = new Lent{weak_from_this(), std::move(buffer), bytes};
    return QImage(lent->buffer.get(), size.width(), size.height(), qsizetype(size.width()) * 4, format,
                  &VideoFramePool::giveBack, lent);
}

void VideoFramePool::giveBack(void *info)
{
    std::unique_ptr<Lent> lent(static_cast<Lent *>(info));
    const std::shared_ptr<VideoFramePool> pool = lent->pool.lock();
    if (!pool)
        return;
    std::lock_guard lock(pool->m_mutex);
    // A buffer of an older size, or one past the `kept` limit of three, is freed when `lent` goes
    // out of scope.
    if (pool->m_bytes == lent->bytes && pool->m_free.size() < kept)
        pool->m_free.push_back(std::move(lent->buffer));
}

} // namespace mirvane
