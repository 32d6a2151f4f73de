// The gate in front of every message to a client: what would make a client abort never passes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  SignalResponse, JoinResponse, Room, ParticipantInfo, TrackInfo, ServerInfo, TrickleRequest, ParticipantUpdate,
  SpeakersChanged, SpeakerInfo, TrackPublishedResponse, SessionDescription,
} from '@livekit/protocol';
import { checkOutgoing, OutgoingError } from '../../devservice/media/lib/outgoing-checks.mjs';

const participant = (over = {}) => new ParticipantInfo({ sid: 'PA_1', identity: 'alice', ...over });
const join = (over = {}) => new JoinResponse({
  room: new Room({ sid: 'RM_1', name: 'r' }), participant: participant(), otherParticipants: [],
  pingInterval: 5, pingTimeout: 15, serverInfo: new ServerInfo({}), ...over,
});
const candidate = (init) => new TrickleRequest({ candidateInit: typeof init === 'string' ? init : JSON.stringify(init) });
const good = { candidate: 'candidate:1 1 udp 1 192.0.2.2 5000 typ host', sdpMid: '0', sdpMLineIndex: 0 };

const cases = [
  ['a complete join', 'join', join(), true],
  ['a join without room', 'join', join({ room: undefined }), false],
  ['a join without participant', 'join', join({ participant: undefined }), false],
  ['a participant sid without prefix', 'join', join({ participant: participant({ sid: 'alice' }) }), false],
  ['a ping interval of 0', 'join', join({ pingInterval: 0 }), false],
  ['a join without server info', 'join', join({ serverInfo: undefined }), false],
  ['another participant with a bad sid', 'join', join({ otherParticipants: [participant({ sid: 'PA_' })] }), false],
  ['a complete candidate', 'trickle', candidate(good), true],
  ['a candidate that is not JSON', 'trickle', candidate('{"candidate":'), false],
  ['a candidate without sdpMid', 'trickle', candidate({ ...good, sdpMid: undefined }), false],
  ['a candidate without line index', 'trickle', candidate({ ...good, sdpMLineIndex: undefined }), false],
  ['an update with a track sid without prefix', 'update',
    new ParticipantUpdate({ participants: [participant({ tracks: [new TrackInfo({ sid: 'mic' })] })] }), false],
  ['a speaker level above 1', 'speakersChanged', new SpeakersChanged({ speakers: [new SpeakerInfo({ sid: 'PA_1', level: 1.5 })] }), false],
  ['a published track without cid', 'trackPublished', new TrackPublishedResponse({ track: new TrackInfo({ sid: 'TR_1' }) }), false],
  ['an answer without sdp', 'answer', new SessionDescription({ type: 'answer', sdp: '' }), false],
  ['an offer typed as answer', 'offer', new SessionDescription({ type: 'answer', sdp: 'v=0\r\n' }), false],
];

test('outgoing messages pass only when a client can take them', () => {
  for (const [what, kind, value, passes] of cases) {
    const response = new SignalResponse({ message: { case: kind, value } });
    if (passes) assert.doesNotThrow(() => checkOutgoing(response), what);
    else assert.throws(() => checkOutgoing(response), OutgoingError, what);
  }
});
