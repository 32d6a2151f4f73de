#pragma once
// A frame sink for the screen share tests that keeps the latest frame and counts them.
// Frames come on a media or capture thread, so both are read under a lock.
#include <mutex>

namespace mirvane::testing {

template <typename Sink, typename Frame>
class FrameCollector final : public Sink {
public:
    void push(const Frame &frame) override
    {
        std::lock_guard lock(m_mutex);
        m_last = frame;
        ++m_count;
    }
    int count()
    {
        std::lock_guard lock(m_mutex);
        return m_count;
    }
    Frame last()
    {
        std::lock_guard lock(m_mutex);
        return m_last;
    }

private:
    std::mutex m_mutex;
    Frame m_last;
    int m_count = 0;
};

} // namespace mirvane::testing
