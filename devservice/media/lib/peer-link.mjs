import { RTCPeerConnection } from 'werift';
import { TrickleRequest } from '@livekit/protocol';
import { peerConfig } from './rtc-config.mjs';
import { candidateJson } from './candidates.mjs';

// What both of a participant's peer connections share: the connection, our candidates
// trickled to the client under the connection's target, theirs added.
export class PeerLink {
  constructor(participant, options, role, target) {
    this.participant = participant;
    this.pc = new RTCPeerConnection(peerConfig(options, role));
    this.closed = false;
    this.pc.onIceCandidate.subscribe((candidate) => {
      const json = candidateJson(candidate);
      if (json) participant.send('trickle', new TrickleRequest({ candidateInit: json, target }));
    });
  }

  async addCandidate(init) {
    if (this.closed) return;
    await this.pc.addIceCandidate(init);
  }

  close() {
    if (this.closed) return;
    this.closed = true;
    this.pc.close().catch(() => {});
  }
}
