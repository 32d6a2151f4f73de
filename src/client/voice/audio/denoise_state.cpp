/*
 * Wraps one RNNoise state that lives in the module's memory and is addressed by 32-bit offsets.
 * The constructor creates the state and two float buffers of frameSize samples each. processFrame
 * copies a frame into the input buffer, runs the module, and copies the output back over the
 * frame. destroy hands all three back to the module.
 */
#include "client/voice/audio/denoise_state.h"

#include "rnnoise/rnnoise_module.h"

#include <algorithm>
#include <string>

namespace mirvane {

DenoiseState::DenoiseState(std::shared_ptr<RnnoiseModule> module)
    : m_module(std::move(module)), m_frameSize(RnnoiseModule::frameSize)
{
    if (m_module) {
        m_state = m_module->createState();
        m_input = m_module->allocate(m_frameSize * sizeof(float));
        m_output = m_module->allocate(m_frameSize * sizeof(float));
    }
    // A null module leaves all three at zero, so it throws here too; otherwise destroy first
    // releases whichever parts were allocated.
    if (!m_state || !m_input || !m_output) {
        destroy();
        throw DenoiseError("Failed to allocate DenoiseState or PCM buffers.");
    }
}

DenoiseState::~DenoiseState() { destroy(); }

float DenoiseState::processFrame(std::span<float> frame)
{
    if (!m_state)
        throw DenoiseError("This denoise state has already been destroyed.");
    if (frame.size() != m_frameSize)
        throw DenoiseError("Expected a frame of " + std::to_string(m_frameSize) + " samples, got "
                           + std::to_string(frame.size()) + ".");
    // Pointers are looked up from the offsets on each call and never kept, because the module's
    // memory can move.
    float *input = m_module->floats(m_input, m_frameSize);
    if (!input)
        throw DenoiseError("The denoise input buffer lies outside the module's memory.");
    std::copy(frame.begin(), frame.end(), input);
    const float voiceProbability = m_module->processFrame(m_state, m_output, m_input);
    // The memory may have moved during the call: look the buffer up again.
    const float *output = m_module->floats(m_output, m_frameSize);
    if (!output)
        throw DenoiseError("The denoise output buffer lies outside the module's memory.");
    std::copy(output, output + m_frameSize, frame.begin());
    return voiceProbability;
}

void DenoiseState::destroy()
{
    if (!m_module)
        return;
    m_module->destroyState(m_state);
    m_module->release(m_input);
    m_module->release(m_output);
    // Zeroing m_state makes any later processFrame throw instead of using a released state.
    m_state = m_input = m_output = 0;
}

} // namespace mirvane
