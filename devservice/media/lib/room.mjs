import {
  Room as RoomInfo, ParticipantUpdate, SpeakersChanged, SpeakerInfo, ConnectionQualityUpdate, ConnectionQualityInfo,
  ConnectionQuality, DataPacket, DisconnectReason, ParticipantInfo_State,
} from '@livekit/protocol';
import { newSid } from './ids.mjs';
import { speakerChanges } from './speakers.mjs';
import { qualityOf } from './quality.mjs';
import { log } from './log.mjs';

const scoreOf = (quality) => ({ [ConnectionQuality.EXCELLENT]: 5, [ConnectionQuality.GOOD]: 3.5, [ConnectionQuality.POOR]: 2 })[quality] ?? 1;
const speakerIntervalMs = 300;
const qualityIntervalMs = 2000;

// A room and everyone in it. Changes of one participant go to all others as participant
// updates; published tracks go to every subscriber that wants them.
export class Room {
  constructor(name, hooks) {
    this.name = name;
    this.sid = newSid('RM_');
    this.hooks = hooks; // { closed(room), joined(room, p), left(room, p) }
    this.createdAtMs = Date.now();
    this.participants = new Map(); // sid -> Participant
    this.speaking = new Map(); // participant sid -> level while active
    this.qualities = new Map(); // participant sid -> ConnectionQuality last sent
    this.closed = false;
    this.timers = [
      setInterval(() => this.updateSpeakers(), speakerIntervalMs),
      setInterval(() => this.updateQuality(), qualityIntervalMs),
    ];
  }

  info() {
    return new RoomInfo({
      sid: this.sid,
      name: this.name,
      creationTime: BigInt(Math.floor(this.createdAtMs / 1000)),
      creationTimeMs: BigInt(this.createdAtMs),
      numParticipants: this.participants.size,
      emptyTimeout: 0,
      departureTimeout: 0,
    });
  }

  byIdentity(identity) {
    for (const p of this.participants.values()) if (p.identity === identity) return p;
    return null;
  }

  others(participant) {
    return [...this.participants.values()].filter((p) => p !== participant);
  }

  add(participant) {
    this.participants.set(participant.sid, participant);
    this.hooks.joined(this, participant);
  }

  // After the join reply: what is already published reaches the newcomer.
  welcome(participant) {
    participant.subscriber.negotiate();
    const qualities = [...this.qualities].map(([participantSid, quality]) => new ConnectionQualityInfo({ participantSid, quality, score: scoreOf(quality) }));
    if (qualities.length) participant.send('connectionQuality', new ConnectionQualityUpdate({ updates: qualities }));
    if (!participant.autoSubscribe) return;
    for (const other of this.others(participant))
      for (const track of other.tracks.values()) if (track.live) participant.subscribeTo(track);
  }

  participantChanged(participant) {
    if (this.closed) return;
    const update = new ParticipantUpdate({ participants: [participant.info()] });
    for (const p of this.participants.values()) p.send('update', update);
  }

  trackPublished(track) {
    for (const p of this.others(track.owner)) if (p.autoSubscribe) p.subscribeTo(track);
  }

  trackUnpublished(track) {
    for (const p of this.others(track.owner)) p.subscriber.unsubscribe(track.info.sid);
  }

  findTrack(sid) {
    for (const p of this.participants.values()) {
      const track = p.tracks.get(sid);
      if (track?.live) return track;
    }
    return null;
  }

  relayData(from, label, data) {
    if (!from.grant.canPublishData || data.length > 64 * 1024) return;
    let packet;
    try {
      packet = DataPacket.fromBinary(new Uint8Array(data));
    } catch {
      return;
    }
    // Who sent it is ours to say, not the sender's.
    packet.participantIdentity = from.identity;
    if (packet.value.case === 'user') {
      packet.value.value.participantSid = from.sid;
      packet.value.value.participantIdentity = from.identity;
    }
    const wanted = packet.destinationIdentities;
    const bytes = Buffer.from(packet.toBinary());
    for (const p of this.others(from)) {
      if (wanted.length && !wanted.includes(p.identity)) continue;
      const channel = label === '_lossy' ? p.subscriber.lossy : p.subscriber.reliable;
      if (channel.readyState === 'open') channel.send(bytes);
    }
  }

  // Takes a participant out: everyone else is told, its tracks go, an empty room closes.
  remove(participant, reason = DisconnectReason.UNKNOWN_REASON, { silent = false } = {}) {
    if (!this.participants.has(participant.sid)) return;
    this.participants.delete(participant.sid);
    this.speaking.delete(participant.sid);
    this.qualities.delete(participant.sid);
    for (const track of participant.tracks.values()) this.trackUnpublished(track);
    participant.close();
    participant.socket.close(1000, 'left');
    const info = participant.info();
    info.disconnectReason = reason;
    info.state = ParticipantInfo_State.DISCONNECTED;
    const update = new ParticipantUpdate({ participants: [info] });
    for (const p of this.participants.values()) {
      p.send('update', update);
    }
    log(`${participant.sid} left ${this.name}`);
    if (!silent) this.hooks.left(this, participant);
    if (this.participants.size === 0) this.close();
  }

  // Sends speakers_changed with those whose speaking state or level moved.
  updateSpeakers() {
    const levels = new Map();
    for (const p of this.participants.values()) {
      let best = null;
      for (const track of p.tracks.values()) {
        if (track.kind !== 'audio' || !track.live) continue;
        const level = track.info.muted ? null : track.takeLevel();
        if (level !== null && (best === null || level < best)) best = level;
      }
      levels.set(p.sid, best);
    }
    const changes = speakerChanges(this.speaking, levels);
    if (changes.length === 0) return;
    const message = new SpeakersChanged({ speakers: changes.map((c) => new SpeakerInfo(c)) });
    for (const p of this.participants.values()) p.send('speakersChanged', message);
  }

  updateQuality() {
    const updates = [];
    for (const p of this.participants.values()) {
      const quality = qualityOf(p, Date.now());
      if (this.qualities.get(p.sid) === quality) continue;
      this.qualities.set(p.sid, quality);
      updates.push(new ConnectionQualityInfo({ participantSid: p.sid, quality, score: scoreOf(quality) }));
    }
    if (updates.length === 0) return;
    const message = new ConnectionQualityUpdate({ updates });
    for (const p of this.participants.values()) p.send('connectionQuality', message);
  }

  // Removes participants whose socket has been silent past the ping timeout.
  expire(now, timeoutMs) {
    for (const p of [...this.participants.values()])
      if (now - p.lastSeen > timeoutMs) {
        log(`${p.sid} timed out`);
        this.remove(p, DisconnectReason.SIGNAL_CLOSE);
      }
  }

  close() {
    if (this.closed) return;
    this.closed = true;
    for (const timer of this.timers) clearInterval(timer);
    for (const p of [...this.participants.values()]) this.remove(p, DisconnectReason.ROOM_DELETED);
    log(`room ${this.name} closed`);
    this.hooks.closed(this);
  }
}
