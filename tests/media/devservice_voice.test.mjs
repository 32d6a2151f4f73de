// The development service with its own media server (--media): a voice join hands out a
// token the media server accepts, and the room state the media server reports drives the
// service's voice state and hub voice events, including a participant that drops away.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import * as signalR from '@microsoft/signalr';
import { Room, RoomEvent, dispose } from '@livekit/rtc-node';
import { startService } from '../devservice/start_service.mjs';
import { waitFor } from './support/tones.mjs';

const binary = process.env.MIRVANE_DEVSERVICE;
const skip = binary ? false : 'MIRVANE_DEVSERVICE names no service binary';

let service;
let base;
after(async () => {
  service?.kill('SIGTERM');
  await dispose();
});

async function api(method, path, body, user) {
  const reply = await fetch(`${base}/api${path}`, {
    method,
    headers: { 'Content-Type': 'application/json', ...(user ? { Authorization: `Bearer ${user.accessToken}` } : {}) },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await reply.text();
  if (!reply.ok) throw new Error(`${method} ${path}: ${reply.status} ${text}`);
  return text ? JSON.parse(text) : null;
}

async function signIn(identifier) {
  const auth = await api('POST', '/auth/login', { identifier, password: 'mirvane-demo' });
  const user = { ...auth, id: auth.user.id, events: [] };
  user.hub = new signalR.HubConnectionBuilder()
    .withUrl(`${base}/hubs/chat`, { accessTokenFactory: () => user.accessToken })
    .configureLogging(signalR.LogLevel.None)
    .build();
  user.hub.on('VoiceStateChanged', (payload) => user.events.push(payload));
  await user.hub.start();
  return user;
}

test('media joins and drops follow into voice state and hub events', { skip }, async () => {
  ({ service, base } = await startService(binary, ['--seed', 'demo', '--media', '0']));
  const mira = await signIn('mira');
  const deniz = await signIn('deniz');
  const servers = await api('GET', '/servers', undefined, mira);
  const server = servers[0];
  await mira.hub.invoke('JoinServer', server.id);
  const channels = await api('GET', `/servers/${server.id}/channels`, undefined, mira);
  const voice = channels.find((c) => c.type === 'voice');
  const voiceState = async () => (await api('GET', `/servers/${server.id}/voice-state`, undefined, mira))
    .find((s) => s.channelId === voice.id)?.participants.map((p) => p.userId) ?? [];

  // The join call alone does not put anyone in the room: the media connection does.
  const join = await api('POST', `/channels/${voice.id}/voice/join`, {}, deniz);
  assert.match(join.url, /^ws:\/\/127\.0\.0\.1:\d+$/);
  assert.deepEqual(await voiceState(), []);
  const room = new Room();
  await room.connect(join.url, join.token, { autoSubscribe: true });
  await waitFor(async () => (await voiceState()).includes(deniz.id), 5000, 'deniz in the voice state');
  await waitFor(() => mira.events.some((e) => e.action === 'joined' && e.userId === deniz.id && e.channelId === voice.id), 5000, 'joined event');

  // Gone from the media room without a leave call: the service follows.
  await room.disconnect();
  await waitFor(async () => !(await voiceState()).includes(deniz.id), 5000, 'deniz gone from the voice state');
  await waitFor(() => mira.events.some((e) => e.action === 'left' && e.userId === deniz.id), 5000, 'left event');

  // Room events not signed with the media secret are refused.
  const forged = await fetch(`${base}/dev/media/webhook`, {
    method: 'POST', headers: { Authorization: 'forged' },
    body: JSON.stringify({ event: 'participant_joined', room: { name: `channel:${voice.id}` }, participant: { identity: mira.id } }),
  });
  assert.equal(forged.status, 401);
  assert.deepEqual(await voiceState(), []);
  await mira.hub.stop();
  await deniz.hub.stop();
});
