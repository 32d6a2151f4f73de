import { MediaStream } from 'werift';
import { SessionDescription, SignalTarget } from '@livekit/protocol';
import { codecLike } from './rtc-config.mjs';
import { PeerLink } from './peer-link.mjs';
import { warn } from './log.mjs';

// The connection on which the server sends a participant everyone else's media. The server
// offers; one offer is out at a time and changes made meanwhile go into the next one.
export class SubscriberLink extends PeerLink {
  constructor(participant, options) {
    super(participant, options, 'subscriber', SignalTarget.SUBSCRIBER);
    this.offering = false;
    this.again = false;
    this.offerId = 0;
    this.subscriptions = new Map(); // track sid -> { track, transceiver }
    // The first section carries data channels, so the bundle never hangs on a media section
    // that is later stopped.
    this.reliable = this.pc.createDataChannel('_reliable', { ordered: true });
    this.lossy = this.pc.createDataChannel('_lossy', { ordered: false, maxRetransmits: 0 });
  }

  has(trackSid) {
    return this.subscriptions.has(trackSid);
  }

  subscribe(track) {
    if (this.closed || this.subscriptions.has(track.info.sid)) return;
    const stream = new MediaStream({ id: `${track.owner.sid}|${track.info.sid}` });
    const transceiver = this.pc.addTransceiver(track.kind, { direction: 'sendonly', streams: [stream] });
    transceiver.sender.trackId = track.info.sid;
    const codec = codecLike(track.info.mimeType);
    if (codec) transceiver.setCodecPreferences([codec]);
    track.addDownstream(this.participant.sid, transceiver.sender);
    this.subscriptions.set(track.info.sid, { track, transceiver });
    this.negotiate();
  }

  unsubscribe(trackSid) {
    const entry = this.subscriptions.get(trackSid);
    if (!entry) return;
    this.subscriptions.delete(trackSid);
    entry.track.removeDownstream(this.participant.sid);
    if (this.closed) return;
    entry.transceiver.stop();
    this.negotiate();
  }

  async negotiate() {
    if (this.closed) return;
    if (this.offering) {
      this.again = true;
      return;
    }
    this.offering = true;
    this.again = false;
    try {
      const offer = await this.pc.createOffer();
      await this.pc.setLocalDescription(offer);
      if (this.closed) return;
      this.participant.send('offer', new SessionDescription({ type: 'offer', sdp: this.pc.localDescription.sdp, id: ++this.offerId }));
    } catch (error) {
      this.offering = false;
      warn(`subscriber offer for ${this.participant.sid} failed: ${error.message}`);
    }
  }

  async answer(description) {
    if (this.closed || !this.offering) return;
    try {
      await this.pc.setRemoteDescription({ type: 'answer', sdp: description.sdp });
    } catch (error) {
      warn(`subscriber answer of ${this.participant.sid} refused: ${error.message}`);
    }
    this.offering = false;
    if (this.again) this.negotiate();
  }

  close() {
    if (this.closed) return;
    for (const { track } of this.subscriptions.values()) track.removeDownstream(this.participant.sid);
    this.subscriptions.clear();
    super.close();
  }
}
