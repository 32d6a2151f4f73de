// Writes the voice session sounds: join.wav (a rising two-note chime, 0.55 s) and
// out.wav (a falling one, 0.43 s), both 48 kHz 16-bit stereo.
// Usage: node make-voice-sounds.mjs <output folder>
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";

const rate = 48000;

function chime(seconds, notes) {
  const frames = Math.round(seconds * rate);
  const samples = new Float64Array(frames);
  for (const { start, frequency, length } of notes) {
    const first = Math.round(start * rate);
    const count = Math.min(frames - first, Math.round(length * rate));
    for (let i = 0; i < count; i++) {
      const t = i / rate;
      const attack = Math.min(1, t / 0.006);
      const decay = Math.exp(-t * 7);
      const tone = Math.sin(2 * Math.PI * frequency * t) + 0.25 * Math.sin(4 * Math.PI * frequency * t);
      samples[first + i] += 0.32 * attack * decay * tone;
    }
  }
  // A short fade at the very end so the file never stops on a click.
  const fade = Math.round(0.02 * rate);
  for (let i = 0; i < fade; i++) samples[frames - 1 - i] *= i / fade;
  return samples;
}

function wav(samples) {
  const channels = 2;
  const data = Buffer.alloc(samples.length * channels * 2);
  samples.forEach((s, i) => {
    const v = Math.max(-32768, Math.min(32767, Math.round(s * 32767)));
    data.writeInt16LE(v, i * 4);
    data.writeInt16LE(v, i * 4 + 2);
  });
  const header = Buffer.alloc(44);
  header.write("RIFF", 0);
  header.writeUInt32LE(36 + data.length, 4);
  header.write("WAVE", 8);
  header.write("fmt ", 12);
  header.writeUInt32LE(16, 16);
  header.writeUInt16LE(1, 20);
  header.writeUInt16LE(channels, 22);
  header.writeUInt32LE(rate, 24);
  header.writeUInt32LE(rate * channels * 2, 28);
  header.writeUInt16LE(channels * 2, 32);
  header.writeUInt16LE(16, 34);
  header.write("data", 36);
  header.writeUInt32LE(data.length, 40);
  return Buffer.concat([header, data]);
}

const out = process.argv[2];
mkdirSync(out, { recursive: true });
writeFileSync(join(out, "join.wav"), wav(chime(0.55, [
  { start: 0, frequency: 659.25, length: 0.3 },
  { start: 0.12, frequency: 987.77, length: 0.43 },
])));
writeFileSync(join(out, "out.wav"), wav(chime(0.43, [
  { start: 0, frequency: 987.77, length: 0.25 },
  { start: 0.1, frequency: 587.33, length: 0.33 },
])));
