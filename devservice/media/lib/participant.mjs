import {
  ParticipantInfo, ParticipantInfo_State, ParticipantPermission, TrackInfo, TrackType, TrackSource,
  TrackPublishedResponse, TrackUnpublishedResponse, Pong, LeaveRequest, LeaveRequest_Action, DisconnectReason,
  SignalTarget, SubscriptionResponse, SubscriptionError,
} from '@livekit/protocol';
import { newSid } from './ids.mjs';
import { PublishedTrack } from './published-track.mjs';
import { PublisherLink } from './publisher-link.mjs';
import { SubscriberLink } from './subscriber-link.mjs';
import { parseCandidate } from './candidates.mjs';
import { log, warn } from './log.mjs';

const maxTracksPerParticipant = 8;

// One participant's session: its signalling socket, both peer connections and the tracks
// it publishes. The room owns the list of participants and tells everyone of changes.
export class Participant {
  constructor(room, grant, socket, { autoSubscribe, options }) {
    this.room = room;
    this.sid = newSid('PA_');
    this.identity = grant.identity;
    this.name = grant.name;
    this.metadata = grant.metadata;
    this.grant = grant;
    this.socket = socket;
    this.autoSubscribe = autoSubscribe;
    this.options = options;
    this.state = ParticipantInfo_State.JOINED;
    this.joinedAtMs = Date.now();
    this.version = 1;
    this.lastSeen = Date.now();
    this.tracks = new Map(); // sid -> PublishedTrack
    this.pendingByCid = new Map(); // cid -> PublishedTrack not yet matched to a section
    this.byMid = new Map(); // publisher mid -> PublishedTrack
    this.publisher = null;
    this.subscriber = new SubscriberLink(this, options);
    this.dataChannels = [];
    this.gone = false;
    this.work = Promise.resolve(); // signal requests run one after another
  }

  info() {
    return new ParticipantInfo({
      sid: this.sid,
      identity: this.identity,
      name: this.name,
      metadata: this.metadata,
      state: this.state,
      tracks: [...this.tracks.values()].filter((t) => t.live).map((t) => t.info),
      joinedAt: BigInt(Math.floor(this.joinedAtMs / 1000)),
      joinedAtMs: BigInt(this.joinedAtMs),
      version: this.version,
      permission: new ParticipantPermission({
        canSubscribe: this.grant.canSubscribe,
        canPublish: this.grant.canPublish,
        canPublishData: this.grant.canPublishData,
      }),
      isPublisher: [...this.tracks.values()].some((t) => t.live),
    });
  }

  changed() {
    this.version++;
    this.room.participantChanged(this);
  }

  send(kind, value) {
    return this.socket.send(kind, value);
  }

  // Frames run in arrival order; a fault in one never reaches the others.
  receive(request) {
    this.lastSeen = Date.now();
    this.work = this.work.then(() => this.handle(request)).catch((error) => {
      warn(`request ${request.message.case} of ${this.sid} failed: ${error.message}`);
    });
  }

  async handle(request) {
    if (this.gone) return;
    const { case: kind, value } = request.message;
    if (this.options.debug && kind !== 'pingReq' && kind !== 'trickle') log(`${this.sid} <- ${kind}`);
    switch (kind) {
      case 'offer': return this.publisherOffer(value);
      case 'answer': return this.subscriber.answer(value);
      case 'trickle': return this.trickle(value);
      case 'addTrack': return this.addTrack(value);
      case 'mute': return this.mute(value.sid, value.muted);
      case 'subscription': return this.updateSubscription(value);
      case 'trackSetting': return this.trackSettings(value);
      case 'leave': return this.room.remove(this, DisconnectReason.CLIENT_INITIATED);
      case 'ping': return this.send('pong', BigInt(Date.now()));
      case 'pingReq': return this.send('pongResp', new Pong({ lastPingTimestamp: value.timestamp, timestamp: BigInt(Date.now()) }));
      case 'updateMetadata':
        if (typeof value.name === 'string' && value.name) this.name = value.name;
        return this.changed();
      default:
        // Requests this server does not act on (layers, sync, simulate, ...) are ignored.
        return undefined;
    }
  }

  async publisherOffer(description) {
    if (typeof description.sdp !== 'string' || !description.sdp.startsWith('v=0')) {
      warn(`offer without sdp from ${this.sid}`);
      return;
    }
    this.publisher ??= new PublisherLink(this, this.options);
    const answer = await this.publisher.offer(description);
    if (!this.gone) this.send('answer', answer);
  }

  async trickle(request) {
    const init = parseCandidate(request.candidateInit);
    if (!init) return;
    const link = request.target === SignalTarget.SUBSCRIBER ? this.subscriber : this.publisher;
    await link?.addCandidate(init).catch(() => {});
  }

  addTrack(request) {
    if (!request.cid) return;
    const allowed = this.grant.canPublish
      && (this.grant.canPublishSources.length === 0 || this.grant.canPublishSources.includes(sourceName(request.source)));
    if (!allowed || this.tracks.size >= maxTracksPerParticipant) {
      warn(`track ${request.source} of ${this.sid} refused`);
      return;
    }
    const existing = this.pendingByCid.get(request.cid);
    if (existing) return this.send('trackPublished', new TrackPublishedResponse({ cid: request.cid, track: existing.info }));
    const type = request.type === TrackType.VIDEO ? TrackType.VIDEO : TrackType.AUDIO;
    const info = new TrackInfo({
      sid: newSid('TR_'),
      type,
      name: request.name,
      source: request.source,
      muted: request.muted,
      width: request.width,
      height: request.height,
      // The announced layers (size and max bitrate) go to the others as they came.
      layers: request.layers,
      disableDtx: request.disableDtx,
      stereo: request.stereo,
      disableRed: true,
      stream: request.stream,
    });
    const track = new PublishedTrack(this, info, request.cid);
    this.tracks.set(info.sid, track);
    this.pendingByCid.set(request.cid, track);
    this.send('trackPublished', new TrackPublishedResponse({ cid: request.cid, track: info }));
  }

  // Pairs the offer's sections with the tracks announced by cid, and unpublishes tracks
  // whose section the client no longer sends on.
  matchSections(sections) {
    for (const section of sections) {
      const track = section.sending && this.pendingByCid.get(section.trackId);
      if (track && section.mid) {
        track.info.mid = section.mid;
        this.byMid.set(section.mid, track);
        this.pendingByCid.delete(section.trackId);
      }
    }
    for (const section of sections) {
      const track = this.byMid.get(section.mid);
      if (track && !section.sending) this.unpublish(track);
    }
  }

  trackForMid(mid) {
    return mid ? this.byMid.get(mid) : undefined;
  }

  trackLive(track, mediaTrack, receiver, mimeType) {
    const wasLive = track.live;
    track.attach(mediaTrack, receiver, mimeType);
    if (wasLive) return;
    log(`${this.sid} publishes ${track.info.sid} ${mimeType}`);
    this.changed();
    this.room.trackPublished(track);
  }

  unpublish(track) {
    if (!this.tracks.delete(track.info.sid)) return;
    this.byMid.delete(track.info.mid);
    this.pendingByCid.delete(track.cid);
    const wasLive = track.live;
    this.room.trackUnpublished(track);
    track.close();
    this.send('trackUnpublished', new TrackUnpublishedResponse({ trackSid: track.info.sid }));
    if (wasLive) this.changed();
  }

  mute(trackSid, muted) {
    const track = this.tracks.get(trackSid);
    if (!track || track.info.muted === muted) return;
    track.info.muted = muted;
    if (track.live) this.changed();
  }

  updateSubscription(request) {
    const sids = [...request.trackSids, ...request.participantTracks.flatMap((p) => p.trackSids)];
    for (const sid of sids) {
      const track = this.room.findTrack(sid);
      if (!track || track.owner === this) {
        this.send('subscriptionResponse', new SubscriptionResponse({ trackSid: sid, err: SubscriptionError.SE_TRACK_NOTFOUND }));
        continue;
      }
      if (request.subscribe) this.subscribeTo(track);
      else this.subscriber.unsubscribe(sid);
    }
  }

  trackSettings(request) {
    for (const sid of request.trackSids) this.room.findTrack(sid)?.setPaused(this.sid, request.disabled);
  }

  subscribeTo(track) {
    if (this.gone || track.owner === this || !this.grant.canSubscribe) return;
    this.subscriber.subscribe(track);
  }

  dataChannelOpened(channel) {
    this.dataChannels.push(channel);
    channel.onMessage.subscribe((data) => this.room.relayData(this, channel.label, data));
  }

  publisherState(state) {
    if (state === 'connected' && this.state !== ParticipantInfo_State.ACTIVE) {
      this.state = ParticipantInfo_State.ACTIVE;
      this.changed();
    }
  }

  // Tells the client to go and closes the socket; the room has already let it go.
  dismiss(reason, action = LeaveRequest_Action.DISCONNECT) {
    this.send('leave', new LeaveRequest({ canReconnect: action !== LeaveRequest_Action.DISCONNECT, reason, action }));
    this.socket.close(1000, 'leave');
  }

  close() {
    if (this.gone) return;
    this.gone = true;
    this.state = ParticipantInfo_State.DISCONNECTED;
    for (const track of this.tracks.values()) track.close();
    this.tracks.clear();
    this.subscriber.close();
    this.publisher?.close();
  }
}

function sourceName(source) {
  return { [TrackSource.CAMERA]: 'camera', [TrackSource.MICROPHONE]: 'microphone', [TrackSource.SCREEN_SHARE]: 'screen_share', [TrackSource.SCREEN_SHARE_AUDIO]: 'screen_share_audio' }[source] ?? 'unknown';
}
