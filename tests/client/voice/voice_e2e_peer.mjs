// The audio side of the end-to-end voice test, driven over standard input and output (one
// JSON object per line; replies start with "@peer "). It speaks into virtual microphones,
// records the clients' output sinks, and is a LiveKit Node SDK participant signed in to the
// development service as a demo user.
//   {"cmd":"world","base":URL,"users":[..],"server":NAME,"channel":NAME}
//        signs the users in; prints {serverId, channelId, ids: {username: user id}}
//   {"cmd":"join","user":NAME,"tone":1000}    that user joins the channel and publishes a tone
//   {"cmd":"speak","sink":NAME,"pitch":150,"noise":1200}
//        plays a voiced vowel of that pitch (0: none) with white noise alongside into a null
//        sink, in place of what it played before
//   {"cmd":"record","sink":NAME}              starts recording the sink's monitor
//   {"cmd":"sink","sink":NAME,"ms":500}       {rms, tone, pitch} of what the sink played last
//   {"cmd":"heard","from":USER_ID,"ms":500}   {rms, pitch, hiss, received} the participant got
//   {"cmd":"share","width":640,"height":360,"rgb":[r,g,b],"audio":true}
//        the joined user publishes a solid-colour screen share (and a share audio tone)
//   {"cmd":"unshare"}                         ends that share
// Everything stops when standard input closes.
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';
import { Room, RoomEvent, TrackKind, TrackSource, dispose } from '@livekit/rtc-node';
import { publishSolidShare } from '../../media/support/solid_share.mjs';
import { publishTone, listen, rms, dominantFrequency, goertzelPower, sampleRate } from '../../media/support/tones.mjs';

const say = (value) => process.stdout.write(`@peer ${JSON.stringify(value)}\n`);
const children = [];
const heard = new Map(); // remote identity -> listener
let world = null;
let room = null;
let tone = null;
let share = null;
const toneFrequency = 1000;
const shareToneFrequency = 660;

async function api(method, path, body, token) {
  const reply = await fetch(`${world.base}/api${path}`, {
    method,
    headers: { 'Content-Type': 'application/json', ...(token ? { Authorization: `Bearer ${token}` } : {}) },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await reply.text();
  if (!reply.ok) throw new Error(`${method} ${path}: ${reply.status}`);
  return text ? JSON.parse(text) : null;
}

// The amplitude of one frequency; exact when the window holds whole cycles.
function amplitudeAt(samples, frequency) {
  return (2 * Math.sqrt(Math.max(0, goertzelPower(samples, frequency)))) / samples.length;
}

// White noise's level, seen through a second difference (gain (2 sin(pi f / fs))^2): the
// vowel's low harmonics hardly pass, broadband noise does. Scaled to the noise's own RMS.
function hiss(samples) {
  let sum = 0;
  for (let i = 2; i < samples.length; i++) {
    const d = samples[i] - 2 * samples[i - 1] + samples[i - 2];
    sum += d * d;
  }
  return samples.length > 2 ? Math.sqrt(sum / (samples.length - 2) / 6) : 0;
}

// A voiced vowel: harmonics falling as 1/k on a pitch with 5 Hz vibrato, in 300 ms
// syllables with 100 ms pauses, plus steady white noise. A pure steady tone would be
// taken for noise by the suppressor.
function voice(pitch, noise) {
  let phase = 0;
  let n = 0;
  const gaussian = () => Math.sqrt(-2 * Math.log(1 - Math.random())) * Math.cos(2 * Math.PI * Math.random());
  return (count) => {
    const out = Buffer.alloc(count * 2);
    for (let i = 0; i < count; i++, n++) {
      const t = n / sampleRate;
      phase += (2 * Math.PI * pitch * (1 + 0.02 * Math.sin(2 * Math.PI * 5 * t))) / sampleRate;
      const inSyllable = (t % 0.4) / 0.3;
      const envelope = inSyllable < 1 ? Math.sin(Math.PI * inSyllable) ** 0.5 : 0;
      let v = 0;
      for (let k = 1; k <= 12; k++) v += Math.sin(k * phase) / k;
      const sample = 5000 * envelope * v + noise * gaussian();
      out.writeInt16LE(Math.max(-32768, Math.min(32767, Math.round(sample))), i * 2);
    }
    return out;
  };
}

function pulse(program, device) {
  const child = spawn(program, ['-d', device, '--format=s16le', `--rate=${sampleRate}`, '--channels=1', '--raw',
    '--latency-msec=30'], { stdio: [program === 'pacat' ? 'pipe' : 'ignore', 'pipe', 'inherit'] });
  children.push(child);
  return child;
}

// Plays into the sink in real time, 10 ms at a time as the clock goes; a new voice for the
// same sink replaces the old one.
const players = new Map();
function speak(sink, pitch, noise) {
  players.get(sink)?.kill('SIGTERM');
  const player = pulse('pacat', sink);
  players.set(sink, player);
  const next = voice(pitch, noise);
  const start = performance.now();
  let sent = 0;
  const timer = setInterval(() => {
    const due = Math.floor(((performance.now() - start + 60) * sampleRate) / 1000);
    if (due > sent) {
      player.stdin.write(next(due - sent));
      sent = due;
    }
  }, 10);
  player.on('exit', () => clearInterval(timer));
  player.stdin.on('error', () => clearInterval(timer));
}

// A ring of the last two seconds of a sink's monitor, mono.
const recordings = new Map();
function record(sink) {
  const size = sampleRate * 2;
  const ring = new Int16Array(size);
  let written = 0;
  let carry = Buffer.alloc(0);
  const recorder = pulse('parec', `${sink}.monitor`);
  recorder.stdout.on('data', (chunk) => {
    const data = Buffer.concat([carry, chunk]);
    const whole = data.length - (data.length % 2);
    for (let i = 0; i < whole; i += 2) ring[written++ % size] = data.readInt16LE(i);
    carry = data.subarray(whole);
  });
  recordings.set(sink, (ms) => {
    const count = Math.min(written, Math.round((sampleRate * ms) / 1000), size);
    const out = new Float64Array(count);
    for (let i = 0; i < count; i++) out[i] = ring[(written - count + i) % size];
    return out;
  });
}

const handlers = {
  async world({ base, users, server, channel }) {
    world = { base, tokens: {} };
    const ids = {};
    for (const user of users) {
      const auth = await api('POST', '/auth/login', { identifier: user, password: 'mirvane-demo' });
      world.tokens[user] = auth.accessToken;
      ids[user] = auth.user.id;
    }
    const token = world.tokens[users[0]];
    const found = (await api('GET', '/servers', undefined, token)).find((s) => s.name === server);
    const voiceChannel = (await api('GET', `/servers/${found.id}/channels`, undefined, token))
      .find((c) => c.type === 'voice' && c.name === channel);
    world.channelId = voiceChannel.id;
    return { serverId: found.id, channelId: voiceChannel.id, ids };
  },
  async join({ user, tone: frequency = toneFrequency }) {
    const join = await api('POST', `/channels/${world.channelId}/voice/join`, {}, world.tokens[user]);
    room = new Room();
    room.on(RoomEvent.TrackSubscribed, (track, publication, participant) => {
      if (track.kind !== TrackKind.KIND_AUDIO) return;
      heard.get(participant.identity)?.close();
      heard.set(participant.identity, listen(track));
    });
    await room.connect(join.url, join.token, { autoSubscribe: true, dynacast: true });
    tone = await publishTone(room, frequency, 8000);
    return { joined: true };
  },
  speak({ sink, pitch, noise = 0 }) {
    speak(sink, pitch, noise);
    return { speaking: sink };
  },
  record({ sink }) {
    record(sink);
    return { recording: sink };
  },
  sink({ sink, ms = 500 }) {
    const samples = recordings.get(sink)?.(ms) ?? new Float64Array(0);
    return { rms: rms(samples), tone: amplitudeAt(samples, toneFrequency), pitch: dominantFrequency(samples, 100, 400),
      shareTone: amplitudeAt(samples, shareToneFrequency), count: samples.length };
  },
  async share({ width = 640, height = 360, rgb = [0, 0, 0], audio = false }) {
    const video = await publishSolidShare(room, width, height, rgb);
    const sound = audio
      ? await publishTone(room, shareToneFrequency, 8000, TrackSource.SOURCE_SCREENSHARE_AUDIO)
      : null;
    share = { video, sound };
    return { shared: video.publication.sid };
  },
  async unshare() {
    if (!share) return { unshared: false };
    const { video, sound } = share;
    share = null;
    video.stop();
    await room.localParticipant.unpublishTrack(video.publication.sid);
    if (sound) {
      await sound.stop();
      await room.localParticipant.unpublishTrack(sound.publication.sid);
    }
    return { unshared: true };
  },
  heard({ from, ms = 500 }) {
    const listener = heard.get(from);
    if (!listener) return { rms: 0, pitch: 0, hiss: 0, received: 0 };
    const samples = listener.recent(ms);
    return { rms: rms(samples), pitch: dominantFrequency(samples, 100, 400), hiss: hiss(samples),
      received: listener.received };
  },
};

const lines = createInterface({ input: process.stdin });
for await (const line of lines) {
  try {
    const request = JSON.parse(line);
    say(await handlers[request.cmd](request));
  } catch (error) {
    say({ error: String(error?.message ?? error) });
  }
}
for (const child of children) child.kill('SIGTERM');
for (const l of heard.values()) l.close();
share?.video.stop();
await share?.sound?.stop().catch(() => {});
await tone?.stop().catch(() => {});
await room?.disconnect().catch(() => {});
await dispose();
process.exit(0);
