#pragma once
#include <QImage>
#include <QSize>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace mirvane {

// Image buffers for a stream of same-sized video frames. An image handed out gives its
// buffer back when its last copy goes (on whatever thread that is), and the next image
// reuses it: a steady stream keeps a few buffers instead of mapping fresh memory (and
// faulting in every page) for each frame. Made with std::make_shared.
class VideoFramePool final : public std::enable_shared_from_this<VideoFramePool> {
public:
    // A tightly packed 32-bit image (`format` Format_RGB32 or Format_RGBA8888); null when
    // the size is empty or memory runs out. Its pixels are not cleared.
    QImage image(QSize size, QImage::Format format);

private:
    struct Lent;
    static void giveBack(void *lent);

    static constexpr std::size_t kept = 3;
    std::mutex m_mutex;
    std::size_t m_bytes = 0; // of the buffers in m_free
    std::vector<std::unique_ptr<unsigned char[]>> m_free;
};

} // namespace mirvane
