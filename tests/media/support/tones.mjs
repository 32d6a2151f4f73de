// Tone publishing and tone recognition for LiveKit participants of the tests.
import { AudioFrame, AudioSource, AudioStream, LocalAudioTrack, TrackPublishOptions, TrackSource } from '@livekit/rtc-node';

export const sampleRate = 48000;
const frameSamples = 480; // 10 ms

// Publishes a sine of `frequency` Hz as the microphone (or another audio source, such as a
// screen share's audio); returns { track, publication, stop }.
export async function publishTone(room, frequency, amplitude = 8000, trackSource = TrackSource.SOURCE_MICROPHONE) {
  const source = new AudioSource(sampleRate, 1, 200);
  const name = trackSource === TrackSource.SOURCE_MICROPHONE ? 'microphone' : 'screen-audio';
  const track = LocalAudioTrack.createAudioTrack(name, source);
  const options = new TrackPublishOptions();
  options.source = trackSource;
  const publication = await room.localParticipant.publishTrack(track, options);
  let running = true;
  let phase = 0;
  const step = (2 * Math.PI * frequency) / sampleRate;
  (async () => {
    const start = performance.now();
    let sent = 0;
    while (running) {
      const frame = AudioFrame.create(sampleRate, 1, frameSamples);
      for (let i = 0; i < frameSamples; i++) {
        frame.data[i] = Math.round(amplitude * Math.sin(phase));
        phase += step;
      }
      try {
        await source.captureFrame(frame);
      } catch {
        break;
      }
      sent++;
      // Pace to real time: the source queue refuses bursts.
      const ahead = start + sent * 10 - performance.now();
      if (ahead > 0) await new Promise((r) => setTimeout(r, ahead));
    }
  })();
  return {
    track,
    publication,
    source,
    async stop() {
      running = false;
      await source.close?.();
    },
  };
}

// Collects received PCM of a remote audio track into a ring of the last `seconds`.
export function listen(track, seconds = 1) {
  const stream = new AudioStream(track, sampleRate, 1);
  const size = sampleRate * seconds;
  const ring = new Int16Array(size);
  let written = 0;
  let open = true;
  const reader = stream.getReader();
  (async () => {
    while (open) {
      const { value: frame, done } = await reader.read();
      if (done) break;
      for (let i = 0; i < frame.data.length; i++) ring[(written + i) % size] = frame.data[i];
      written += frame.data.length;
    }
  })().catch(() => {});
  return {
    // The last `ms` milliseconds, oldest first.
    recent(ms = 500) {
      const n = Math.min(written, (sampleRate * ms) / 1000, size);
      const out = new Float64Array(n);
      for (let i = 0; i < n; i++) out[i] = ring[(written - n + i) % size];
      return out;
    },
    get received() {
      return written;
    },
    close() {
      open = false;
      reader.cancel().catch(() => {});
    },
  };
}

export function rms(samples) {
  if (samples.length === 0) return 0;
  let sum = 0;
  for (const s of samples) sum += s * s;
  return Math.sqrt(sum / samples.length);
}

// The squared magnitude of one frequency in the samples (Goertzel).
export function goertzelPower(samples, frequency) {
  const k = 2 * Math.cos((2 * Math.PI * frequency) / sampleRate);
  let s1 = 0;
  let s2 = 0;
  for (const x of samples) {
    const s0 = x + k * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - k * s1 * s2;
}

// The strongest frequency between low and high Hz, to 5 Hz, by Goertzel power.
export function dominantFrequency(samples, low = 100, high = 2000) {
  let best = 0;
  let bestPower = -1;
  for (let f = low; f <= high; f += 5) {
    const power = goertzelPower(samples, f);
    if (power > bestPower) {
      bestPower = power;
      best = f;
    }
  }
  return best;
}

export async function waitFor(predicate, timeoutMs, what) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await predicate();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}
