// A media server and a LiveKit Node SDK participant for the client's room tests, driven
// over standard input and output (one JSON object per line; replies start with "@peer ").
//   start:  prints {url, token, badToken, peer}: the server address, a token for the client
//           ("client" in room "room-a"), one signed with the wrong secret, the peer's identity
//   {"cmd":"join","tone":660}         the peer joins and publishes a tone (0: no tone)
//   {"cmd":"heard","from":"client"}   prints {rms, frequency, received} of the last 400 ms
//   {"cmd":"leave"}                   the peer leaves
// The process ends when standard input closes.
import { createInterface } from 'node:readline';
import { dispose } from '@livekit/rtc-node';
import { startMediaServer } from '../../media/support/media-server.mjs';
import { TestParticipant } from '../../media/support/participants.mjs';
import { publishTone, rms, dominantFrequency } from '../../media/support/tones.mjs';

const server = await startMediaServer(['--quiet', '--stdin-lifeline']);
const peer = new TestParticipant('peer');
let tone = null;
// Replies carry a mark: the SDK may log to standard output too.
const say = (value) => process.stdout.write(`@peer ${JSON.stringify(value)}\n`);

say({
  url: server.url,
  token: await server.token('client', 'room-a', { name: 'Client' }),
  badToken: await server.token('client', 'room-a', { secret: 'not-the-secret-of-this-server-at-all' }),
  peer: peer.identity,
});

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
  async leave() {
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
await tone?.stop().catch(() => {});
await peer.leave().catch(() => {});
await server.stop();
await dispose();
process.exit(0);
