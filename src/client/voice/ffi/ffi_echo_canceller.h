#pragma once
#include "client/voice/audio/echo_canceller.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace mirvane {

class FfiLibrary;

// The media library's audio processing module with only echo cancellation (and its
// high-pass filter) on. Every call is checked to be exactly one 10 ms frame first: the
// library aborts the process on any other length.
class FfiEchoCanceller final : public EchoCanceller {
public:
    // Null (reason in `error`) when the module cannot be made.
    static std::shared_ptr<FfiEchoCanceller> create(FfiLibrary &library, QString *error);
    ~FfiEchoCanceller() override;

    bool processCaptured(std::int16_t *frame, std::size_t count) override;
    bool processPlayed(std::int16_t *frame, std::size_t count) override;

private:
    FfiEchoCanceller(FfiLibrary &library, std::uint64_t handle) : m_library(library), m_handle(handle) {}
    bool process(bool reverse, std::int16_t *frame, std::size_t count);

    FfiLibrary &m_library;
    const std::uint64_t m_handle;
};

} // namespace mirvane
