import { SignalRequest, SignalResponse } from '@livekit/protocol';
import { checkOutgoing, OutgoingError } from './outgoing-checks.mjs';
import { log, warn } from './log.mjs';

// The WebSocket of one participant: binary protobuf both ways. Incoming frames that do not
// parse are dropped and counted; outgoing messages pass the client-safety gate first.
export class SignalSocket {
  constructor(ws, label) {
    this.ws = ws;
    this.label = label;
    this.open = true;
    this.rejected = 0;
    ws.on('close', () => { this.open = false; });
  }

  // Returns the parsed request, or null for a frame that is not a signal request.
  static decode(data, isBinary) {
    if (!isBinary) return null;
    try {
      return SignalRequest.fromBinary(new Uint8Array(data.buffer, data.byteOffset, data.byteLength));
    } catch {
      return null;
    }
  }

  send(kind, value) {
    if (!this.open) return false;
    const response = new SignalResponse({ message: { case: kind, value } });
    try {
      checkOutgoing(response);
    } catch (error) {
      if (!(error instanceof OutgoingError)) throw error;
      warn(`not sending ${kind} to ${this.label}: ${error.message}`);
      return false;
    }
    this.ws.send(response.toBinary());
    return true;
  }

  close(code = 1000, reason = '') {
    if (!this.open) return;
    this.open = false;
    try {
      this.ws.close(code, reason);
    } catch (error) {
      log(`close of ${this.label} failed: ${error.message}`);
    }
  }
}
