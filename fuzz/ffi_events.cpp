// The media library's event decoder: the bytes its callback hands over, decoded as the
// client reads them. Every handle an event carries must be listed as owned (so nothing
// leaks when the event is ignored), and nothing else.
#include "client/voice/ffi/ffi_event.h"
#include "fuzz_support.h"

#include <cstdlib>

using namespace mirvane;

MIRVANE_FUZZ_INITIALISE()

namespace {

void requireOwned(const FfiEvent &event, std::uint64_t handle)
{
    if (handle != 0 && !event.ownedHandles.contains(handle))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const FfiEvent event = decodeFfiEvent(data, size);
    switch (event.kind) {
    case FfiEvent::Kind::Connected:
        if (event.error.isEmpty()) {
            requireOwned(event, event.roomHandle);
            requireOwned(event, event.local.handle);
            for (const FfiParticipant &remote : event.remotes) {
                requireOwned(event, remote.handle);
                for (const FfiPublication &publication : remote.publications)
                    requireOwned(event, publication.handle);
            }
        } else if (!event.ownedHandles.isEmpty()) {
            std::abort(); // a failed connect hands over nothing
        }
        break;
    case FfiEvent::Kind::Published:
        if (event.error.isEmpty() == (event.publication.handle == 0 && event.ownedHandles.isEmpty()))
            std::abort(); // either a publication or an error
        requireOwned(event, event.publication.handle);
        break;
    case FfiEvent::Kind::Room:
        requireOwned(event, event.trackHandle);
        requireOwned(event, event.participant.handle);
        requireOwned(event, event.publication.handle);
        if (!event.quality.isEmpty() && event.roomKind != FfiEvent::RoomKind::ConnectionQualityChanged)
            std::abort();
        break;
    case FfiEvent::Kind::AudioFrame:
    case FfiEvent::Kind::VideoFrame:
        requireOwned(event, event.frameHandle);
        break;
    case FfiEvent::Kind::Ignored:
        if (!event.ownedHandles.isEmpty())
            std::abort();
        break;
    default: break;
    }
    return 0;
}
