// Every hub event the service raises, each caused by the REST call (or hub method, or
// development admin call) that causes it, seen through the official SignalR JavaScript client
// by exactly the users who must see it and by none of the others.
// Usage: node signalr_events.mjs <path to mirvane-devservice>
import assert from 'node:assert/strict';
import * as signalR from '@microsoft/signalr';
import { startService } from './start_service.mjs';

// The 33 events of the hub contract.
const EVENTS = [
  'NewMessage', 'MessageUpdated', 'MessageReactionUpdated', 'MessageDeleted', 'TypingStarted',
  'PresenceChanged', 'FriendPresenceChanged', 'UserProfileUpdated',
  'FriendshipUpdated', 'FriendshipRemoved', 'UserBlockUpdated',
  'ChannelLayoutChanged', 'ServerRolesChanged', 'ServerMembersChanged', 'ServerUpdated', 'ServerRemoved',
  'ServerBanStateChanged', 'ServerMuteStateChanged', 'ServerTextMuteStateChanged', 'ServerTimeoutStateChanged',
  'VoiceChannelMoveRequested', 'PlatformAccessRevoked',
  'NotificationCreated', 'NotificationCountsUpdated',
  'ConversationUpdated', 'ConversationMessageCreated', 'ConversationMessageUpdated',
  'ConversationMessageReactionUpdated', 'ConversationMessageDeleted', 'ConversationTypingStarted',
  'VoiceStateChanged', 'ConversationVoiceStateChanged', 'ConversationVoicePingReceived',
];
assert.equal(EVENTS.length, 33);

const ADMIN_TOKEN = 'events-test-admin-token';
const binary = process.argv[2];
// A media server address and key are configured (nothing listens there) so that voice joins
// succeed and raise their events.
const { service, base } = await startService(binary, ['--admin-token', ADMIN_TOKEN, '--livekit-url', 'ws://127.0.0.1:9',
  '--livekit-key', 'devkey', '--livekit-secret', 'devsecret-devsecret-devsecret-00']);

async function call(method, url, body, headers) {
  const reply = await fetch(url, { method, headers: { 'Content-Type': 'application/json', ...headers },
    body: body === undefined || body === null ? undefined : JSON.stringify(body) });
  const text = await reply.text();
  if (!reply.ok) throw new Error(`${method} ${url}: ${reply.status} ${text}`);
  return text ? JSON.parse(text) : null;
}
const api = (method, path, body, user) =>
  call(method, `${base}/api${path}`, body, user ? { Authorization: `Bearer ${user.accessToken}` } : {});
const admin = (method, path, body) => call(method, `${base}/dev/admin${path}`, body, { 'X-Admin-Token': ADMIN_TOKEN });

async function register(username) {
  const catalog = await api('GET', '/legal/catalog');
  const accepted = catalog.documents.filter((d) => d.requiredForRegistration).map(({ slug, version }) => ({ slug, version }));
  const auth = await api('POST', '/auth/register', { username, email: `${username}@example.test`, password: 'password1', acceptedLegalDocuments: accepted });
  return { ...auth, id: auth.user.id, name: username };
}

async function connect(user) {
  const connection = new signalR.HubConnectionBuilder()
    .withUrl(`${base}/hubs/chat`, { accessTokenFactory: () => user.accessToken })
    .configureLogging(signalR.LogLevel.None)
    .build();
  user.hub = connection;
  user.events = [];
  for (const name of EVENTS)
    connection.on(name, (payload) => { user.events.push({ name, payload }); });
  user.closed = new Promise((resolve) => connection.onclose(resolve));
  await connection.start();
}

async function eventually(user, name, timeoutMs = 5000) {
  const start = Date.now();
  while (Date.now() - start < timeoutMs) {
    const found = user.events.find((e) => e.name === name);
    if (found) return found.payload;
    await new Promise((r) => setTimeout(r, 10));
  }
  throw new Error(`${user.name} did not receive ${name}`);
}

let failed = false;
try {
  // owner: owns the server; member: in the server and the group conversation; friend: a friend
  // of member, in neither; stranger: related to nobody until the cases make them so.
  const owner = await register('evowner');
  const member = await register('evmember');
  const friend = await register('evfriend');
  const stranger = await register('evstranger');
  const everyone = [owner, member, friend, stranger];

  const server = await api('POST', '/servers', { name: 'Events' }, owner);
  const invite = await api('POST', `/servers/${server.id}/invites`, { expiresInHours: null, isUnlimited: true }, owner);
  await api('POST', `/invites/${invite.code}/join`, undefined, member);
  const text = (await api('GET', `/servers/${server.id}/channels`, null, owner)).find((c) => c.type === 'text');
  const voiceA = await api('POST', `/servers/${server.id}/channels`, { name: 'Voice A', topic: null, type: 'voice', categoryId: null }, owner);
  const voiceB = await api('POST', `/servers/${server.id}/channels`, { name: 'Voice B', topic: null, type: 'voice', categoryId: null }, owner);
  const group = await api('POST', '/conversations/group', { memberUserIds: [member.id], name: 'Pair' }, owner);
  await api('POST', '/friends/requests', { targetUserId: member.id }, friend);

  for (const user of everyone) await connect(user);
  for (const user of [owner, member]) {
    await user.hub.invoke('JoinServer', server.id);
    await user.hub.invoke('JoinChannel', text.id);
    await user.hub.invoke('JoinConversation', group.id);
  }

  const state = {};
  // Each case: the event, what causes it, who must receive it; everyone else must not.
  const cases = [
    ['FriendshipUpdated', [member, friend], async () => {
      const overview = await api('GET', '/friends', null, member);
      const [request] = overview.incomingRequests;
      await api('POST', `/friends/requests/${request.friendshipId}/accept`, undefined, member);
    }],
    ['NewMessage', [owner, member], async () => {
      state.message = await api('POST', `/channels/${text.id}/messages`,
        { content: 'see https://example.com/page', replyToMessageId: null, attachments: [] }, owner);
    }, (payload) => {
      assert.equal(payload.channelId, text.id);
      // The service resolves the address from its local preview table.
      assert.equal(payload.linkPreview?.siteName, 'Example');
    }],
    ['MessageUpdated', [owner, member], () => api('PATCH', `/channels/${text.id}/messages/${state.message.id}`, { content: 'edited' }, owner),
      (payload) => assert.equal(payload.content, 'edited')],
    ['MessageReactionUpdated', [owner, member], () => api('PUT', `/channels/${text.id}/messages/${state.message.id}/reactions/me`, { unicodeEmoji: '👍' }, member),
      (payload) => assert.equal(payload.messageId, state.message.id)],
    ['MessageDeleted', [owner, member], () => api('DELETE', `/channels/${text.id}/messages/${state.message.id}`, undefined, owner)],
    ['TypingStarted', [owner], () => member.hub.invoke('StartTyping', text.id), (payload) => assert.equal(payload.userId, member.id)],
    ['PresenceChanged', [owner, member], () => api('PATCH', '/users/me', { status: 'dnd' }, member),
      (payload) => assert.deepEqual([payload.userId, payload.status], [member.id, 'dnd'])],
    ['FriendPresenceChanged', [friend], () => api('PATCH', '/users/me', { status: 'idle' }, member),
      (payload) => assert.deepEqual([payload.userId, payload.status], [member.id, 'idle'])],
    ['UserProfileUpdated', [owner, member, friend], () => api('PATCH', '/users/me', { displayName: 'Member B' }, member),
      (payload) => assert.equal(payload.displayName, 'Member B')],
    ['UserBlockUpdated', [member, stranger], () => api('POST', '/friends/blocks', { targetUserId: stranger.id }, member)],
    ['FriendshipRemoved', [member, friend], () => api('DELETE', `/friends/${friend.id}`, undefined, member)],
    ['ChannelLayoutChanged', [owner, member], () => api('POST', `/servers/${server.id}/channels/categories`, { name: 'More' }, owner)],
    ['ServerRolesChanged', [owner, member], () => api('POST', `/servers/${server.id}/roles`, {}, owner)],
    ['ServerMembersChanged', [owner, member], async () => {
      await api('POST', `/invites/${invite.code}/join`, undefined, stranger);
    }],
    ['ServerUpdated', [owner, member], () => api('PATCH', `/servers/${server.id}`, { name: 'Events renamed' }, owner)],
    ['ServerMuteStateChanged', [member], () => api('PUT', `/servers/${server.id}/members/${member.id}/mute`, { isMuted: true }, owner),
      (payload) => assert.deepEqual([payload.serverId, payload.isMuted], [server.id, true])],
    ['ServerTextMuteStateChanged', [member], () => admin('PUT', `/servers/${server.id}/members/${member.id}/text-mute`, { isTextMuted: true }),
      (payload) => assert.deepEqual([payload.serverId, payload.isTextMuted], [server.id, true])],
    ['ServerTimeoutStateChanged', [owner, member], async () => {
      await api('PUT', `/servers/${server.id}/members/${member.id}/timeout`, { durationMinutes: 5, untilUtc: null, reason: null }, owner);
    }, (payload) => assert.equal(payload.userId, member.id)],
    ['VoiceStateChanged', [owner, member], async () => {
      await api('DELETE', `/servers/${server.id}/members/${member.id}/timeout`, undefined, owner);
      await admin('PUT', `/servers/${server.id}/members/${member.id}/text-mute`, { isTextMuted: false });
      await new Promise((r) => setTimeout(r, 100));
      for (const user of everyone) user.events = [];
      await api('POST', `/channels/${voiceA.id}/voice/join`, undefined, member);
    }, (payload) => assert.deepEqual([payload.action, payload.channelId, payload.userId], ['joined', voiceA.id, member.id])],
    ['VoiceChannelMoveRequested', [member], () => api('PUT', `/servers/${server.id}/members/${member.id}/voice-channel`, { channelId: voiceB.id }, owner),
      (payload) => assert.deepEqual([payload.fromChannelId, payload.toChannelId], [voiceA.id, voiceB.id])],
    ['NotificationCreated', [member], () => api('POST', `/channels/${text.id}/messages`,
      { content: `hello <@${member.id}>`, replyToMessageId: null, attachments: [] }, owner),
    (payload) => assert.equal(payload.type, 'user_tagged')],
    ['NotificationCountsUpdated', [member], () => api('POST', '/notifications/read', { markAll: true }, member),
      (payload) => assert.equal(payload.unreadCount, 0)],
    ['ConversationUpdated', [owner, member], () => api('PATCH', `/conversations/${group.id}`, { name: 'Pair renamed' }, owner),
      (payload) => assert.equal(payload.conversationId, group.id)],
    ['ConversationMessageCreated', [owner, member], async () => {
      state.direct = await api('POST', `/conversations/${group.id}/messages`, { content: 'in the group' }, member);
    }, (payload) => assert.equal(payload.conversationId, group.id)],
    ['ConversationMessageUpdated', [owner, member], () => api('PATCH', `/conversations/${group.id}/messages/${state.direct.id}`, { content: 'changed' }, member)],
    ['ConversationMessageReactionUpdated', [owner, member], () => api('PUT', `/conversations/${group.id}/messages/${state.direct.id}/reactions/me`, { unicodeEmoji: '🎉' }, owner)],
    ['ConversationMessageDeleted', [owner, member], () => api('DELETE', `/conversations/${group.id}/messages/${state.direct.id}`, undefined, member)],
    ['ConversationTypingStarted', [member], () => owner.hub.invoke('StartConversationTyping', group.id),
      (payload) => assert.deepEqual([payload.conversationId, payload.userId], [group.id, owner.id])],
    ['ConversationVoiceStateChanged', [owner, member], () => api('POST', `/conversations/${group.id}/voice/join`, undefined, owner),
      (payload) => assert.deepEqual([payload.action, payload.userId], ['joined', owner.id])],
    ['ConversationVoicePingReceived', [member], () => api('POST', `/conversations/${group.id}/voice/ping`, undefined, owner),
      (payload) => assert.equal(payload.actorUserId, owner.id)],
    ['ServerRemoved', [stranger], () => api('DELETE', `/servers/${server.id}/members/${stranger.id}`, undefined, owner),
      (payload) => assert.equal(payload.serverId, server.id)],
    ['ServerBanStateChanged', [owner, member], () => api('PUT', `/servers/${server.id}/members/${member.id}/ban`, { reason: null, isActive: true }, owner),
      (payload) => assert.deepEqual([payload.userId, payload.isActive], [member.id, true])],
    ['PlatformAccessRevoked', [friend], () => admin('POST', `/users/${friend.id}/platform-access`, { allowed: false })],
  ];
  assert.deepEqual(cases.map(([name]) => name).sort(), [...EVENTS].sort());

  for (const [name, receivers, cause, check] of cases) {
    for (const user of everyone) user.events = [];
    await cause();
    for (const user of receivers) {
      const payload = await eventually(user, name);
      if (check) check(payload);
    }
    // A round trip on each other connection: anything sent before it has arrived by now.
    for (const user of everyone.filter((u) => !receivers.includes(u))) {
      if (user.hub.state === signalR.HubConnectionState.Connected) await user.hub.invoke('Ping');
      assert.equal(user.events.some((e) => e.name === name), false, `${user.name} must not receive ${name}`);
    }
  }

  // The revoked user's connection was closed by the service and their token no longer works.
  const closeError = await friend.closed;
  assert.match(String(closeError), /revoked/);
  await assert.rejects(api('GET', '/users/me', null, friend), /401/);
  await assert.rejects(api('POST', '/auth/refresh', { token: friend.refreshToken }), /403/);

  for (const user of [owner, member, stranger]) await user.hub.stop();
  console.log(`signalr events: all ${EVENTS.length} events reach exactly their recipients`);
} catch (error) {
  failed = true;
  console.error(error);
} finally {
  service.kill('SIGTERM');
}
process.exit(failed ? 1 : 0);
