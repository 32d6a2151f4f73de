// A media server and a LiveKit Node SDK participant for the client's room tests, driven
// over standard input and output (one JSON object per line; replies start with "@peer ").
//   start:  prints {url, token, badToken, peer}: the server address, a token for the client
//           ("client" in room "room-a"), one signed with the wrong secret, the peer's identity
//   {"cmd":"join","tone":660}         the peer joins and publishes a tone (0: no tone)
//   {"cmd":"heard","from":"client"}   prints {rms, frequency, received} of the last 400 ms
//   {"cmd":"tracks","from":"client"}  prints {tracks: [{sid, kind, screenShare, screenShareAudio, subscribed}]}
//   {"cmd":"watch","from":"client","frames":20}  reads that many frames of its screen share (8 s
//                                     at most) and prints {frames, width, height, centre: [r, g, b]} of the last
//   {"cmd":"layers","from":"client"} an observer's view of that participant's screen share as the
//                                     server announces it: {layers: [{width, height, bitrate}]}
//   {"cmd":"share","width":640,"height":360,"rgb":[r,g,b]}  the peer publishes a solid-colour screen share
//                                     (15 frames a second; "fps" sets another rate, "moving": true
//                                     draws a band across a gradient that moves every frame)
//   {"cmd":"unshare"}                 and takes it down
//   {"cmd":"leave"}                   the peer leaves
// The process ends when standard input closes.
import { createInterface } from 'node:readline';
import { dispose, TrackKind, TrackSource, VideoBufferType, VideoFrame, VideoStream } from '@livekit/rtc-node';
import { TrackSource as SignalTrackSource } from '@livekit/protocol';
import { startMediaServer } from '../../media/support/media-server.mjs';
import { SignalClient } from '../../media/support/signal-client.mjs';
import { TestParticipant } from '../../media/support/participants.mjs';
import { publishShareTrack, pumpSolidFrames } from '../../media/support/solid_share.mjs';
import { publishTone, rms, dominantFrequency } from '../../media/support/tones.mjs';

const server = await startMediaServer(['--quiet', '--stdin-lifeline']);
const peer = new TestParticipant('peer');
let tone = null;
let share = null;
// Replies carry a mark: the SDK may log to standard output too.
const say = (value) => process.stdout.write(`@peer ${JSON.stringify(value)}\n`);

say({
  url: server.url,
  token: await server.token('client', 'room-a', { name: 'Client' }),
  badToken: await server.token('client', 'room-a', { secret: 'not-the-secret-of-this-server-at-all' }),
  peer: peer.identity,
});

// A gradient with a band moving across it, a new picture every frame; only the band's
// columns are redrawn, a row at a time, so the peer's own cost stays small.
function movingPicture(source, width, height, fps) {
  const base = new Uint8Array(width * height * 4);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const at = (y * width + x) * 4;
      base[at] = (x * 255) / width; base[at + 1] = (y * 255) / height; base[at + 2] = ((x + y) * 127) / (width + height); base[at + 3] = 255;
    }
  }
  const picture = base.slice();
  const pixels = new Uint32Array(picture.buffer);
  const band = Math.max(8, Math.floor(width / 10));
  let frame = 0;
  let previous = -1;
  return setInterval(() => {
    const from = (frame * 24) % width;
    const to = Math.min(width, from + band);
    for (let y = 0; y < height; y++) {
      const row = y * width;
      if (previous >= 0) picture.set(base.subarray((row + previous) * 4, (row + Math.min(width, previous + band)) * 4), (row + previous) * 4);
      // Little-endian RGBA: alpha in the top byte.
      pixels.fill((0xff000000 | (128 << 16) | ((255 - frame) & 255) << 8 | ((y + frame * 3) & 255)) >>> 0, row + from, row + to);
    }
    previous = from;
    frame++;
    source.captureFrame(new VideoFrame(picture, width, height, VideoBufferType.RGBA));
  }, 1000 / fps);
}

const handlers = {
  async join({ tone: frequency = 0 }) {
    await peer.join(server, 'room-a');
    if (frequency > 0) tone = await publishTone(peer.room, frequency);
    return { joined: true };
  },
  heard({ from, ms = 400 }) {
    const listener = peer.heard.get(from);
    if (!listener) return { rms: 0, frequency: 0, received: 0 };
    const samples = listener.recent(ms);
    return { rms: rms(samples), frequency: dominantFrequency(samples), received: listener.received };
  },
  tracks({ from }) {
    const participant = peer.room.remoteParticipants.get(from);
    const tracks = [...(participant?.trackPublications.values() ?? [])].map((p) => ({
      sid: p.sid, kind: p.kind === TrackKind.KIND_AUDIO ? 'audio' : 'video',
      screenShare: p.source === TrackSource.SOURCE_SCREENSHARE,
      screenShareAudio: p.source === TrackSource.SOURCE_SCREENSHARE_AUDIO, subscribed: Boolean(p.track),
    }));
    return { tracks };
  },
  async watch({ from, frames: wanted = 20 }) {
    const participant = peer.room.remoteParticipants.get(from);
    const publication = [...(participant?.trackPublications.values() ?? [])]
      .find((p) => p.source === TrackSource.SOURCE_SCREENSHARE && p.track);
    if (!publication) return { frames: 0 };
    const reader = new VideoStream(publication.track).getReader();
    const deadline = Date.now() + 8000;
    let frames = 0;
    let last = null;
    while (frames < wanted && Date.now() < deadline) {
      const next = await Promise.race([reader.read(), new Promise((r) => setTimeout(() => r(null), deadline - Date.now()))]);
      if (!next || next.done) break;
      frames++;
      last = next.value.frame;
    }
    reader.cancel().catch(() => {});
    if (!last) return { frames };
    const rgba = last.convert(VideoBufferType.RGBA);
    const at = (Math.floor(rgba.height / 2) * rgba.width + Math.floor(rgba.width / 2)) * 4;
    return { frames, width: rgba.width, height: rgba.height, centre: [rgba.data[at], rgba.data[at + 1], rgba.data[at + 2]] };
  },
  async layers({ from }) {
    const observer = await SignalClient.open(server, await server.token('observer', 'room-a'));
    try {
      const join = await observer.next('join');
      const participant = join.otherParticipants.find((p) => p.identity === from);
      const track = participant?.tracks.find((t) => t.source === SignalTrackSource.SCREEN_SHARE);
      return { layers: (track?.layers ?? []).map((l) => ({ width: l.width, height: l.height, bitrate: l.bitrate })) };
    } finally {
      await observer.close();
    }
  },
  async share({ width = 640, height = 360, rgb = [0, 0, 0], fps = 15, moving = false }) {
    const { publication, source } = await publishShareTrack(peer.room, width, height);
    const pump = moving
      ? movingPicture(source, width, height, fps)
      : pumpSolidFrames(source, width, height, rgb, fps);
    share = { publication, pump };
    return { shared: publication.sid };
  },
  async unshare() {
    if (!share) return { unshared: false };
    clearInterval(share.pump);
    await peer.room.localParticipant.unpublishTrack(share.publication.sid);
    share = null;
    return { unshared: true };
  },
  async leave() {
    if (share) clearInterval(share.pump);
    await tone?.stop();
    await peer.leave();
    return { left: true };
  },
};

const lines = createInterface({ input: process.stdin });
for await (const line of lines) {
  let request;
  try {
    request = JSON.parse(line);
    say(await handlers[request.cmd](request));
  } catch (error) {
    say({ error: String(error?.message ?? error) });
  }
}
if (share) clearInterval(share.pump);
await tone?.stop().catch(() => {});
await peer.leave().catch(() => {});
await server.stop();
await dispose();
process.exit(0);
