import { SessionDescription, SignalTarget } from '@livekit/protocol';
import { PeerLink } from './peer-link.mjs';
import { mediaSections } from './sdp-sections.mjs';

// Better simulcast layers win: a screen share sent in layers is forwarded at full size.
const layerRank = (rid) => ({ f: 3, h: 2, q: 1 })[rid] ?? (rid ? 0 : 4);

// The connection on which a participant sends us its media. The client offers, we answer,
// and each offer tells which of its sections still carry a track.
export class PublisherLink extends PeerLink {
  constructor(participant, options) {
    super(participant, options, 'publisher', SignalTarget.PUBLISHER);
    this.pc.onRemoteTransceiverAdded.subscribe((transceiver) => {
      transceiver.onTrack.subscribe((track) => this.trackArrived(track, transceiver));
    });
    this.pc.onDataChannel.subscribe((channel) => participant.dataChannelOpened(channel));
    this.pc.connectionStateChange.subscribe((state) => participant.publisherState(state));
  }

  // Applies an offer and returns the answer; `sections` tells the participant which
  // tracks are (still) sent.
  async offer(description) {
    const sections = mediaSections(description.sdp);
    // Before applying: werift may report a track while applying the offer.
    this.participant.matchSections(sections);
    await this.pc.setRemoteDescription({ type: 'offer', sdp: description.sdp });
    const answer = await this.pc.createAnswer();
    await this.pc.setLocalDescription(answer);
    return new SessionDescription({ type: 'answer', sdp: this.pc.localDescription.sdp, id: description.id });
  }

  trackArrived(track, transceiver) {
    if (this.closed) return;
    const published = this.participant.trackForMid(transceiver.mid);
    if (!published) return;
    const rank = layerRank(track.rid);
    if (published.live && rank <= (published.layerRank ?? -1)) return;
    published.layerRank = rank;
    const mimeType = track.codec?.mimeType ?? transceiver.codecs?.[0]?.mimeType ?? '';
    this.participant.trackLive(published, track, transceiver.receiver, mimeType);
  }
}
