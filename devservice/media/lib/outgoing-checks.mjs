// Every message the server sends is checked here first: the client aborts its whole process
// on some malformed messages (a zero ping interval, a join without room or participant, a
// participant sid without its prefix, a candidate that is not complete JSON), so a fault of
// ours must stop at this gate instead.

export class OutgoingError extends Error {}

function fail(text) {
  throw new OutgoingError(text);
}

function sid(value, prefix, what) {
  if (typeof value !== 'string' || !value.startsWith(prefix) || value.length <= prefix.length)
    fail(`${what} sid ${JSON.stringify(value)} lacks ${prefix}`);
}

function track(info) {
  if (!info) fail('track info missing');
  sid(info.sid, 'TR_', 'track');
}

function participant(info) {
  if (!info) fail('participant missing');
  sid(info.sid, 'PA_', 'participant');
  if (typeof info.identity !== 'string' || info.identity === '') fail('participant without identity');
  for (const t of info.tracks ?? []) track(t);
}

function description(desc, type) {
  if (!desc || desc.type !== type) fail(`${type} without its type`);
  if (typeof desc.sdp !== 'string' || !desc.sdp.startsWith('v=0')) fail(`${type} without sdp`);
}

function candidate(text) {
  let init;
  try {
    init = JSON.parse(text);
  } catch {
    fail('candidate is not JSON');
  }
  if (typeof init?.candidate !== 'string' || init.candidate === '') fail('candidate text missing');
  if (typeof init.sdpMid !== 'string') fail('candidate sdpMid missing');
  if (!Number.isInteger(init.sdpMLineIndex) || init.sdpMLineIndex < 0) fail('candidate sdpMLineIndex missing');
}

const checks = {
  join(join) {
    if (!join.room) fail('join without room');
    sid(join.room.sid, 'RM_', 'room');
    participant(join.participant);
    for (const other of join.otherParticipants) participant(other);
    if (!(join.pingInterval > 0) || !(join.pingTimeout > join.pingInterval)) fail('join without sane ping settings');
    if (!join.serverInfo) fail('join without server info');
  },
  answer: (d) => description(d, 'answer'),
  offer: (d) => description(d, 'offer'),
  trickle: (t) => candidate(t.candidateInit),
  update(update) {
    for (const p of update.participants) participant(p);
  },
  trackPublished(published) {
    if (!published.cid) fail('track published without cid');
    track(published.track);
  },
  trackUnpublished: (u) => sid(u.trackSid, 'TR_', 'unpublished track'),
  speakersChanged(changed) {
    for (const s of changed.speakers) {
      sid(s.sid, 'PA_', 'speaker');
      if (!(s.level >= 0 && s.level <= 1)) fail('speaker level out of range');
    }
  },
  connectionQuality(update) {
    for (const q of update.updates) sid(q.participantSid, 'PA_', 'quality');
  },
  mute: (m) => sid(m.sid, 'TR_', 'muted track'),
  leave: () => {},
  pong: () => {},
  pongResp: () => {},
  roomUpdate: (u) => u.room && sid(u.room.sid, 'RM_', 'room'),
  subscriptionResponse: () => {},
  requestResponse: () => {},
};

// Throws OutgoingError when the response must not reach a client.
export function checkOutgoing(response) {
  const { case: kind, value } = response.message;
  const check = checks[kind];
  if (!check) fail(`message kind ${kind} is never sent`);
  check(value);
}
