/*
 * Keeps one single-producer, single-consumer ring of int16 samples per slot. Each ring is indexed
 * by free-running head and tail counters that are reduced modulo ringSamples only when the ring is
 * accessed. open claims the first closed slot and discards leftover samples, and push copies
 * whatever fits after the producer's tail. mix adds each open slot's available samples, scaled by
 * its volume, and advances its head; it then applies the output volume and clamps. mix skips
 * closed slots, so their samples stay until the slot is reopened.
 */
#include "client/voice/audio/remote_audio_mixer.h"

#include <algorithm>

namespace mirvane {

RemoteAudioMixer::RemoteAudioMixer()
{
    for (Slot &slot : m_slots)
        slot.ring = std::make_unique<std::int16_t[]>(ringSamples);
}

int RemoteAudioMixer::open()
{
    for (int i = 0; i < slotCount; ++i) {
        Slot &slot = m_slots[std::size_t(i)];
        if (slot.open.load(std::memory_order_acquire))
            continue;
        // Whatever an earlier stream left is skipped.
        slot.head.store(slot.tail.load(std::memory_order_acquire), std::memory_order_release);
        slot.volume.store(1.0f, std::memory_order_relaxed);
        slot.open.store(true, std::memory_order_release);
        return i;
    }
    return -1;
}

void RemoteAudioMixer::close(int slot)
{
    if (slot >= 0 && slot < slotCount)
        m_slots[std::size_t(slot)].open.store(false, std::memory_order_release);
}

void RemoteAudioMixer::setVolume(int slot, float volume)
{
    if (slot >= 0 && slot < slotCount)
        m_slots[std::size_t(slot)].volume.store(std::max(0.0f, volume), std::memory_order_relaxed);
}

std::size_t RemoteAudioMixer::push(int index, const std::int16_t *samples, std::size_t count)
{
    if (index < 0 || index >= slotCount || !samples)
        return 0;
    Slot &slot = m_slots[std::size_t(index)];
    const std::size_t tail = slot.tail.load(std::memory_order_relaxed);
    // The counters only grow, so tail - head is the filled count even across size_t wraparound;
    // for example, tail 30000 and head 10000 leave 24000 - 20000 = 4000 free.
    const std::size_t free = ringSamples - (tail - slot.head.load(std::memory_order_acquire));
    const std::size_t n = std::min(count, free);
    for (std::size_t i = 0; i < n; ++i)
        slot.ring[(tail + i) % ringSamples] = samples[i];
    slot.tail.store(tail + n, std::memory_order_release);
    return n;
}

void RemoteAudioMixer::mix(float *output, std::size_t count)
{
    if (!output)
        return;
    std::fill(output, output + count, 0.0f);
    for (Slot &slot : m_slots) {
        if (!slot.open.load(std::memory_order_acquire))
            continue;
        // Dividing by 32768 maps int16 to -1..1; for example, a sample of 16384 at volume 0.5 adds
        // 0.25.
        const float gain = slot.volume.load(std::memory_order_relaxed) / 32768.0f;
        const std::size_t head = slot.head.load(std::memory_order_relaxed);
        const std::size_t available = slot.tail.load(std::memory_order_acquire) - head;
        // A slot holding fewer than count samples contributes only those, and the rest of the
        // output keeps the other slots' sum.
        const std::size_t n = std::min(count, available);
        for (std::size_t i = 0; i < n; ++i)
            output[i] += float(slot.ring[(head + i) % ringSamples]) * gain;
        // The release store tells the producer that this space is free again.
        slot.head.store(head + n, std::memory_order_release);
    }
    const float outputVolume = m_outputVolume.load(std::memory_order_relaxed);
    for (std::size_t i = 0; i < count; ++i)
        output[i] = std::clamp(output[i] * outputVolume, -1.0f, 1.0f);
}

} // namespace mirvane
