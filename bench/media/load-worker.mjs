// One process of a split load (load.mjs, withSplitRoom): its share of a room's light
// participants, driven by the parent over IPC. A room of 16 is 12,000 received frames a
// second; one process cannot decrypt them all, so the offered load would not arrive.
import { LightParticipant } from './light-participant.mjs';
import { settled, talk, listening } from './load.mjs';
import { udpDrops } from './socket-drops.mjs';

const people = [];
const handlers = {
  async join({ url, tokens }) {
    const server = { url };
    for (const { identity, token } of tokens) {
      people.push(await new LightParticipant(identity).joinWithToken(server, token));
    }
    return {};
  },
  async settle() {
    await settled(people);
    return {};
  },
  async talk({ ms, timedEvery = 0 }) {
    for (const p of people) p.latencies = [];
    await talk(people, ms, timedEvery);
    return {};
  },
  counts() {
    const cpu = process.cpuUsage();
    return {
      sent: people.reduce((s, p) => s + p.sent, 0),
      received: people.reduce((s, p) => s + p.received, 0),
      listening: listening(people),
      cpuUs: cpu.user + cpu.system,
      drops: udpDrops(process.pid),
      latencies: people.flatMap((p) => p.latencies),
    };
  },
  async leave() {
    for (const p of people) await p.leave().catch(() => {});
    return {};
  },
};

process.on('message', async ({ id, cmd, ...fields }) => {
  try {
    process.send({ id, ...(await handlers[cmd](fields)) });
  } catch (error) {
    process.send({ id, error: String(error?.message ?? error) });
  }
});
