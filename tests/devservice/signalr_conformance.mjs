// Drives the development service's hub with the official SignalR JavaScript client:
// negotiation and direct connection, every client method, and events raised by REST calls.
// Usage: node signalr_conformance.mjs <path to mirvane-devservice>
import assert from 'node:assert/strict';
import * as signalR from '@microsoft/signalr';
import { startService } from './start_service.mjs';

const binary = process.argv[2];
const { service, base } = await startService(binary);

async function api(method, path, body, token) {
  const headers = { 'Content-Type': 'application/json' };
  if (token) headers.Authorization = `Bearer ${token}`;
  const reply = await fetch(`${base}/api${path}`, { method, headers, body: body ? JSON.stringify(body) : undefined });
  const text = await reply.text();
  if (!reply.ok) throw new Error(`${method} ${path}: ${reply.status} ${text}`);
  return text ? JSON.parse(text) : null;
}

async function register(username) {
  const catalog = await api('GET', '/legal/catalog');
  const accepted = catalog.documents.filter((d) => d.requiredForRegistration).map(({ slug, version }) => ({ slug, version }));
  return api('POST', '/auth/register', { username, email: `${username}@example.test`, password: 'password1', acceptedLegalDocuments: accepted });
}

function connect(token, options = {}) {
  const connection = new signalR.HubConnectionBuilder()
    .withUrl(`${base}/hubs/chat`, { accessTokenFactory: () => token, ...options })
    .configureLogging(signalR.LogLevel.Warning)
    .build();
  const events = [];
  for (const name of ['TypingStarted', 'ConversationTypingStarted', 'NewMessage', 'ServerUpdated', 'PresenceChanged',
    'ConversationMessageCreated', 'NotificationCreated', 'NotificationCountsUpdated', 'ChannelLayoutChanged'])
    connection.on(name, (payload) => { events.push({ name, payload }); });
  return { connection, events };
}

async function eventually(events, name, test = () => true, timeoutMs = 5000) {
  const start = Date.now();
  while (Date.now() - start < timeoutMs) {
    const found = events.find((e) => e.name === name && test(e.payload));
    if (found) return found.payload;
    await new Promise((r) => setTimeout(r, 20));
  }
  throw new Error(`no ${name} event`);
}

let failed = false;
try {
  const owner = await register('jsowner');
  const guest = await register('jsguest');
  const server = await api('POST', '/servers', { name: 'Conformance' }, owner.accessToken);
  const invite = await api('POST', `/servers/${server.id}/invites`, { expiresInHours: null, isUnlimited: true }, owner.accessToken);
  await api('POST', `/invites/${invite.code}/join`, null, guest.accessToken);
  const [channel] = (await api('GET', `/servers/${server.id}/channels`, null, owner.accessToken)).filter((c) => c.type === 'text');
  const conversation = await api('POST', `/conversations/direct/${guest.user.id}`, null, owner.accessToken);

  const a = connect(owner.accessToken);
  // The guest connects straight over WebSockets without negotiating.
  const b = connect(guest.accessToken, { skipNegotiation: true, transport: signalR.HttpTransportType.WebSockets });
  await a.connection.start();
  await b.connection.start();
  assert.equal(a.connection.state, signalR.HubConnectionState.Connected);
  assert.equal(b.connection.state, signalR.HubConnectionState.Connected);

  for (const hub of [a, b]) {
    await hub.connection.invoke('JoinServer', server.id);
    await hub.connection.invoke('JoinChannel', channel.id);
    await hub.connection.invoke('JoinConversation', conversation.id);
  }
  await a.connection.invoke('Ping');

  await a.connection.invoke('StartTyping', channel.id);
  const typing = await eventually(b.events, 'TypingStarted');
  assert.equal(typing.userId, owner.user.id);
  assert.equal(typing.channelId, channel.id);

  await b.connection.invoke('StartConversationTyping', conversation.id);
  const conversationTyping = await eventually(a.events, 'ConversationTypingStarted');
  assert.equal(conversationTyping.conversationId, conversation.id);

  await api('POST', `/channels/${channel.id}/messages`, { content: `hi <@${guest.user.id}>`, replyToMessageId: null, attachments: [] }, owner.accessToken);
  const message = await eventually(b.events, 'NewMessage');
  assert.equal(message.channelId, channel.id);
  const tag = await eventually(b.events, 'NotificationCreated');
  assert.equal(tag.type, 'user_tagged');

  await api('POST', `/conversations/${conversation.id}/messages`, { content: 'direct hello' }, guest.accessToken);
  assert.equal((await eventually(a.events, 'ConversationMessageCreated')).content, 'direct hello');

  await api('PATCH', `/servers/${server.id}`, { name: 'Renamed' }, owner.accessToken);
  assert.equal((await eventually(b.events, 'ServerUpdated')).serverId, server.id);

  // Errors come back as rejected invocations; unknown methods too.
  await assert.rejects(a.connection.invoke('JoinServer', '00000000-0000-0000-0000-000000000000'));
  await assert.rejects(a.connection.invoke('NoSuchMethod'));
  // send() is fire-and-forget: no completion, the connection stays up.
  await b.connection.send('Ping');

  await b.connection.invoke('LeaveChannel', channel.id);
  await b.connection.invoke('LeaveConversation', conversation.id);
  await b.connection.invoke('LeaveServer', server.id);
  await api('POST', `/servers/${server.id}/channels/categories`, { name: 'After leaving' }, owner.accessToken);
  await eventually(a.events, 'ChannelLayoutChanged');
  await a.connection.invoke('Ping');
  await b.connection.invoke('Ping');
  assert.equal(b.events.some((e) => e.name === 'ChannelLayoutChanged'), false);

  // A refused token fails the start with the status the client looks for.
  const refused = connect('not-a-token');
  await assert.rejects(refused.connection.start(), /401|Unauthorized/);

  const closed = new Promise((resolve) => b.connection.onclose(resolve));
  await b.connection.stop();
  await closed;
  await eventually(a.events, 'PresenceChanged', (p) => p.userId === guest.user.id && p.status === 'offline');
  await a.connection.stop();
  console.log('signalr conformance: ok');
} catch (error) {
  failed = true;
  console.error(error);
} finally {
  service.kill('SIGTERM');
}
process.exit(failed ? 1 : 0);
