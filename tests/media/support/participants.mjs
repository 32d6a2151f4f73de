// LiveKit SDK participants for the tests: join, record events, hear remote tones.
import { Room, RoomEvent, TrackKind } from '@livekit/rtc-node';
import { listen } from './tones.mjs';

export class TestParticipant {
  constructor(identity) {
    this.identity = identity;
    this.room = new Room();
    this.events = [];
    this.heard = new Map(); // remote identity -> listener of its microphone
    this.videoTracks = new Map(); // remote identity -> remote video track
    const record = (type) => (...args) => this.events.push({ type, args });
    for (const type of [RoomEvent.ParticipantConnected, RoomEvent.ParticipantDisconnected, RoomEvent.TrackUnsubscribed,
      RoomEvent.TrackMuted, RoomEvent.TrackUnmuted, RoomEvent.ActiveSpeakersChanged, RoomEvent.ConnectionQualityChanged,
      RoomEvent.Disconnected, RoomEvent.TrackUnpublished, RoomEvent.DataReceived])
      this.room.on(type, record(type));
    this.room.on(RoomEvent.TrackSubscribed, (track, publication, participant) => {
      this.events.push({ type: RoomEvent.TrackSubscribed, args: [track, publication, participant] });
      if (track.kind === TrackKind.KIND_AUDIO) {
        this.heard.get(participant.identity)?.close();
        this.heard.set(participant.identity, listen(track));
      } else {
        this.videoTracks.set(participant.identity, track);
      }
    });
  }

  async join(server, room = 'room-a') {
    await this.room.connect(server.url, await server.token(this.identity, room), { autoSubscribe: true, dynacast: false });
    return this;
  }

  saw(type, predicate = () => true) {
    return this.events.some((e) => e.type === type && predicate(...e.args));
  }

  async leave() {
    if (this.left) return;
    this.left = true;
    for (const l of this.heard.values()) l.close();
    await this.room.disconnect();
  }
}

// Joins `identity` to `room` for test `t`; it leaves when the test ends, passed or failed.
export async function joined(t, server, identity, room) {
  const p = new TestParticipant(identity);
  t.after(() => p.leave().catch(() => {}));
  return p.join(server, room);
}

// Mutes or unmutes a local track through the FFI (the Node SDK has no call for it).
export function setTrackMuted(track, muted) {
  globalThis._ffiClientInstance.request({
    message: { case: 'localTrackMute', value: { trackHandle: track.ffi_handle.handle, mute: muted } },
  });
}
