// Signalling: tokens, the join reply, keepalive, bad input, duplicate identities,
// vanished participants and the room events reported to the token service.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { createHmac } from 'node:crypto';
import { createServer } from 'node:http';
import WebSocket from 'ws';
import { RTCPeerConnection } from 'werift';
import { WebhookReceiver } from 'livekit-server-sdk';
import {
  SessionDescription, DisconnectReason, LeaveRequest_Action, ParticipantInfo_State, SimulateScenario, SyncState,
  UpdateVideoLayers, TrickleRequest, MuteTrackRequest, UpdateSubscription, AddTrackRequest, LeaveRequest,
} from '@livekit/protocol';
import { startMediaServer } from './support/media-server.mjs';
import { SignalClient } from './support/signal-client.mjs';
import { waitFor } from './support/tones.mjs';

// Room events the server reports, as the token service receives them.
const hooks = [];
const hookServer = createServer((req, res) => {
  let body = '';
  req.on('data', (d) => { body += d; });
  req.on('end', () => {
    hooks.push({ body, auth: req.headers.authorization });
    res.end();
  });
});
await new Promise((r) => hookServer.listen(0, '127.0.0.1', r));

const server = await startMediaServer([
  '--quiet', '--ping-interval', '1', '--ping-timeout', '2', '--max-message-bytes', '65536',
  '--room-pattern', '^room-', '--webhook', `http://127.0.0.1:${hookServer.address().port}/hooks`,
]);
after(async () => {
  await server.stop();
  hookServer.close();
});

const open = async (identity, room = 'room-a', options) => SignalClient.open(server, await server.token(identity, room), options);

// A joined client and a joined observer in the same room, to show the room goes on.
async function observedClient(room, identity = 'mallory') {
  const observer = await open('observer', room);
  await observer.next('join');
  const client = await open(identity, room);
  const join = await client.next('join');
  return { observer, client, join };
}

// An HS256 token with chosen claims, for what the SDK refuses to mint.
function handMadeToken(claims, secret = server.apiSecret) {
  const part = (o) => Buffer.from(JSON.stringify(o)).toString('base64url');
  const body = `${part({ alg: 'HS256', typ: 'JWT' })}.${part({ iss: server.apiKey, ...claims })}`;
  return `${body}.${createHmac('sha256', secret).update(body).digest('base64url')}`;
}

async function validate(token) {
  const headers = token === undefined ? {} : { Authorization: `Bearer ${token}` };
  const response = await fetch(`${server.httpUrl}/rtc/validate`, { headers });
  return { status: response.status, text: await response.text() };
}

test('tokens are checked at /rtc/validate', async () => {
  const now = Math.floor(Date.now() / 1000);
  const cases = [
    ['a valid token', await server.token('alice', 'room-a'), 200, 'success'],
    ['no token', undefined, 401, 'no access token'],
    ['garbage', 'not.a.token', 401, 'invalid access token'],
    ['another secret', await server.token('alice', 'room-a', { secret: 'x'.repeat(48) }), 401, 'invalid access token'],
    ['an expired token', handMadeToken({ sub: 'alice', exp: now - 120, nbf: now - 600, video: { room: 'room-a', roomJoin: true } }), 401, 'access token expired'],
    ['a token without expiry', handMadeToken({ sub: 'alice', video: { room: 'room-a', roomJoin: true } }), 401, 'invalid access token'],
    ['a token for another room', await server.token('alice', 'elsewhere'), 401, 'no such room on this server'],
    ['no join grant', await server.token('alice', 'room-a', { grant: { roomJoin: false } }), 401, 'token has no room join grant'],
  ];
  for (const [what, token, status, text] of cases) {
    assert.deepEqual(await validate(token), { status, text }, what);
  }
});

test('upgrades: a refused token gets 401, the single-connection path 404', async () => {
  const statusOf = (path, token) => new Promise((resolve) => {
    const ws = new WebSocket(`${server.url}${path}`, { headers: { Authorization: `Bearer ${token}` } });
    ws.once('unexpected-response', (req, res) => resolve(res.statusCode));
    ws.once('open', () => { ws.close(); resolve(101); });
    ws.once('error', () => {});
  });
  const good = await server.token('alice', 'room-a');
  assert.equal(await statusOf('/rtc?protocol=17', await server.token('alice', 'elsewhere')), 401);
  assert.equal(await statusOf('/rtc?protocol=17', 'garbage'), 401);
  assert.equal(await statusOf('/rtc/v1?join_request=x', good), 404);
  assert.equal(await statusOf('/rtc?protocol=17', good), 101);
});

test('the join reply carries what the client needs; pings are answered', async () => {
  const first = await open('alice', 'room-join');
  const join = await first.next('join');
  assert.match(join.room.sid, /^RM_/);
  assert.equal(join.room.name, 'room-join');
  assert.match(join.participant.sid, /^PA_/);
  assert.equal(join.participant.identity, 'alice');
  assert.deepEqual([join.pingInterval, join.pingTimeout], [1, 2]);
  assert.equal(join.subscriberPrimary, false);
  assert.ok(join.serverInfo);
  assert.equal(join.otherParticipants.length, 0);

  const second = await open('bob', 'room-join');
  const secondJoin = await second.next('join');
  assert.deepEqual(secondJoin.otherParticipants.map((p) => p.identity), ['alice']);
  assert.equal(secondJoin.room.sid, join.room.sid);
  await first.next('update', (u) => u.participants.some((p) => p.identity === 'bob'));
  assert.ok(await second.answersPing());
  await first.close();
  await second.close();
});

test('bad input is dropped and the connection and room go on', async () => {
  const { observer, client } = await observedClient('room-bad');
  const cases = [
    ['malformed protobuf', () => client.sendRaw(Buffer.from([0xff, 0xff, 0xff, 0x0f]))],
    ['an unknown request kind', () => client.sendRaw(Buffer.from([0x98, 0x06, 0x01]))],
    ['a text frame', () => client.sendRaw('{"offer":{}}', false)],
    ['simulate', () => client.send('simulate', new SimulateScenario({}))],
    ['sync state', () => client.send('syncState', new SyncState({}))],
    ['layers', () => client.send('updateLayers', new UpdateVideoLayers({ trackSid: 'TR_x' }))],
    ['a broken candidate', () => client.send('trickle', new TrickleRequest({ candidateInit: '{"candidate":', target: 0 }))],
    ['an offer with broken sdp', () => client.send('offer', new SessionDescription({ type: 'offer', sdp: 'v=0\r\nm=garbage\r\n' }))],
    ['an offer without sdp', () => client.send('offer', new SessionDescription({ type: 'offer', sdp: '' }))],
    ['mute of an unknown track', () => client.send('mute', new MuteTrackRequest({ sid: 'TR_nope', muted: true }))],
    ['a track without cid', () => client.send('addTrack', new AddTrackRequest({ name: 'x' }))],
  ];
  for (const [what, act] of cases) {
    act();
    assert.ok(await client.answersPing(), what);
  }
  client.send('subscription', new UpdateSubscription({ trackSids: ['TR_missing'], subscribe: true }));
  const refused = await client.next('subscriptionResponse');
  assert.equal(refused.trackSid, 'TR_missing');
  assert.ok(await observer.answersPing());
  assert.ok(server.alive());
  await client.close();
  await observer.close();
});

test('an oversized message closes only its own connection', async () => {
  const { observer, client } = await observedClient('room-big');
  client.sendRaw(Buffer.alloc(200 * 1024, 1));
  assert.equal(await client.closed, 1009);
  assert.ok(await observer.answersPing());
  const again = await open('mallory', 'room-big');
  await again.next('join');
  await again.close();
  await observer.close();
});

test('a second connection with the same identity replaces the first', async () => {
  const { observer, client: first, join: firstJoin } = await observedClient('room-dup', 'alice');
  const second = await open('alice', 'room-dup');
  const secondJoin = await second.next('join');
  const leave = await first.next('leave');
  assert.equal(leave.reason, DisconnectReason.DUPLICATE_IDENTITY);
  assert.equal(leave.action, LeaveRequest_Action.DISCONNECT);
  await first.closed;
  assert.deepEqual(secondJoin.otherParticipants.map((p) => p.identity), ['observer']);
  await observer.next('update', (u) => u.participants.some((p) => p.sid === firstJoin.participant.sid && p.state === ParticipantInfo_State.DISCONNECTED));
  await observer.next('update', (u) => u.participants.some((p) => p.sid === secondJoin.participant.sid));
  assert.ok(await second.answersPing());
  await second.close();
  await observer.close();
});

test('an offer without audio is answered', async () => {
  const client = await open('alice', 'room-offer');
  await client.next('join');
  const pc = new RTCPeerConnection();
  pc.createDataChannel('_reliable');
  await pc.setLocalDescription(await pc.createOffer());
  client.send('offer', new SessionDescription({ type: 'offer', sdp: pc.localDescription.sdp, id: 7 }));
  const answer = await client.next('answer');
  assert.equal(answer.type, 'answer');
  assert.equal(answer.id, 7);
  assert.match(answer.sdp, /m=application/);
  await pc.close();
  await client.close();
});

test('a resume is answered with a full rejoin', async () => {
  const token = await server.token('alice', 'room-resume');
  const client = await SignalClient.open(server, token, { query: 'protocol=17&reconnect=1&sid=PA_old', pings: false });
  const leave = await client.next('leave');
  assert.equal(leave.action, LeaveRequest_Action.RECONNECT);
  await client.closed;
});

test('a participant that vanishes is removed after the ping timeout', async () => {
  const { observer, client: ghost, join: { participant } } = await observedClient('room-vanish', 'ghost');
  ghost.vanish();
  const started = Date.now();
  await observer.next('update', (u) => u.participants.some((p) => p.sid === participant.sid && p.state === ParticipantInfo_State.DISCONNECTED), 6000);
  assert.ok(Date.now() - started >= 1500, 'not before the timeout');
  // One whose socket dropped without a leave goes the same way.
  const dropped = await open('dropped', 'room-vanish');
  const droppedJoin = await dropped.next('join');
  dropped.ws.terminate();
  await observer.next('update', (u) => u.participants.some((p) => p.sid === droppedJoin.participant.sid && p.state === ParticipantInfo_State.DISCONNECTED), 6000);
  assert.ok(await observer.answersPing());
  await observer.close();
});

test('joins, leaves and the closing of an empty room reach the token service, signed', async () => {
  const receiver = new WebhookReceiver(server.apiKey, server.apiSecret);
  const alice = await open('alice', 'room-hooks');
  await alice.next('join');
  alice.send('leave', new LeaveRequest({ reason: DisconnectReason.CLIENT_INITIATED }));
  await alice.closed;
  const events = await waitFor(async () => {
    const mine = [];
    for (const h of hooks) {
      const event = await receiver.receive(h.body, h.auth);
      if (event.room?.name === 'room-hooks') mine.push(event);
    }
    return mine.length >= 4 && mine;
  }, 5000, 'four room events');
  assert.deepEqual(events.map((e) => e.event), ['room_started', 'participant_joined', 'participant_left', 'room_finished']);
  assert.equal(events[1].participant.identity, 'alice');
  await assert.rejects(receiver.receive(hooks[0].body.replace('room', 'rooom'), hooks[0].auth));
});
