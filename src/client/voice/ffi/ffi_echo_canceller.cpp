/*
 * Wraps a handle to the library's audio processing module. create() asks the library for a module
 * with echo cancellation and high-pass filtering on and gain control and noise suppression off.
 * Both process calls hand one frame to the library by pointer, to be processed in place: the
 * played audio goes as the reverse stream and the captured audio as the forward stream. The
 * destructor drops the module's handle.
 */
#include "client/voice/ffi/ffi_echo_canceller.h"

#include "client/voice/ffi/ffi_library.h"
#include "livekit_ffi.pb.h"

namespace mirvane {

std::shared_ptr<FfiEchoCanceller> FfiEchoCanceller::create(FfiLibrary &library, QString *error)
{
    livekit::proto::FfiRequest request;
    auto *apm = request.mutable_new_apm();
    apm->set_echo_canceller_enabled(true);
    apm->set_gain_controller_enabled(false);
    apm->set_high_pass_filter_enabled(true);
    apm->set_noise_suppression_enabled(false); // RNNoise does that, when the user wants it
    livekit::proto::FfiResponse response;
    if (!library.request(request, response) || !response.has_new_apm()) {
        if (error)
            *error = QStringLiteral("the echo canceller could not be made");
        return {};
    }
    // The constructor is private, so the shared_ptr is built from new rather than make_shared.
    return std::shared_ptr<FfiEchoCanceller>(new FfiEchoCanceller(library, response.new_apm().apm().handle().id()));
}

FfiEchoCanceller::~FfiEchoCanceller() { m_library.drop(m_handle); }

bool FfiEchoCanceller::processCaptured(std::int16_t *frame, std::size_t count) { return process(false, frame, count); }

bool FfiEchoCanceller::processPlayed(std::int16_t *frame, std::size_t count) { return process(true, frame, count); }

bool FfiEchoCanceller::process(bool reverse, std::int16_t *frame, std::size_t count)
{
    // A null frame, or any length other than exactly frameSamples, is refused before it reaches
    // the library.
    if (!frame || count != frameSamples)
        return false;
    livekit::proto::FfiRequest request;
    auto fill = [&](auto *message) {
        message->set_apm_handle(m_handle);
        message->set_data_ptr(reinterpret_cast<std::uint64_t>(frame));
        // The size is given in bytes, twice the sample count.
        message->set_size(std::uint32_t(count * sizeof(std::int16_t)));
        message->set_sample_rate(48000);
        message->set_num_channels(1);
    };
    if (reverse)
        fill(request.mutable_apm_process_reverse_stream());
    else
        fill(request.mutable_apm_process_stream());
    livekit::proto::FfiResponse response;
    if (!m_library.request(request, response))
        return false;
    const std::string error = reverse ? response.apm_process_reverse_stream().error()
                                      : response.apm_process_stream().error();
    // Success needs both a readable reply and an empty error string in the response field that
    // matches the request.
    return error.empty();
}

} // namespace mirvane
