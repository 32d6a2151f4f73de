import { Room, RoomEvent, TrackKind, dispose } from '@livekit/rtc-node';
import { startMediaServer } from './support/media-server.mjs';
import { publishTone, listen, rms, dominantFrequency, waitFor } from './support/tones.mjs';
const server = await startMediaServer();
const a = new Room(), b = new Room();
const heard = new Map();
for (const [name, room] of [['a', a], ['b', b]]) {
  room.on(RoomEvent.TrackSubscribed, (track, pub, p) => { console.log(name, 'subscribed', p.identity, track.kind); if (track.kind === TrackKind.KIND_AUDIO) heard.set(name, listen(track)); });
  room.on(RoomEvent.ParticipantConnected, (p) => console.log(name, 'connected', p.identity));
}
const t0 = Date.now();
await a.connect(server.url, await server.token('alice'), { autoSubscribe: true });
console.log('a connected', Date.now() - t0);
const ta = await publishTone(a, 440);
await b.connect(server.url, await server.token('bob'), { autoSubscribe: true });
console.log('b connected', Date.now() - t0);
const tb = await publishTone(b, 660);
try {
await waitFor(() => heard.get('a') && heard.get('b') && heard.get('a').received > 48000 && heard.get('b').received > 48000, 15000, 'audio');
for (const n of ['a', 'b']) { const s = heard.get(n).recent(500); console.log(n, 'rms', rms(s).toFixed(0), 'freq', dominantFrequency(s)); }
} catch (e) { console.log('ERR', e.message); }
await ta.stop(); await tb.stop();
await a.disconnect(); await b.disconnect();
await server.stop(); await dispose();
console.log(server.log());
