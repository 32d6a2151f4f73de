// A bare signalling client: raw protobuf over the WebSocket, for what the SDK never sends.
import WebSocket from 'ws';
import { SignalRequest, SignalResponse, Ping } from '@livekit/protocol';

export class SignalClient {
  // Opens /rtc with the token; `pings` keeps the connection alive as a client would.
  static async open(server, token, { query = 'protocol=17&auto_subscribe=1', pings = true } = {}) {
    const ws = new WebSocket(`${server.url}/rtc?${query}`, { headers: { Authorization: `Bearer ${token}` } });
    const client = new SignalClient(ws);
    await new Promise((resolve, reject) => {
      ws.once('open', resolve);
      ws.once('unexpected-response', (req, res) => reject(new Error(`upgrade refused: ${res.statusCode}`)));
      ws.once('error', reject);
    });
    if (pings) client.pinger = setInterval(() => client.send('pingReq', new Ping({ timestamp: BigInt(Date.now()) })), 400);
    return client;
  }

  constructor(ws) {
    this.ws = ws;
    this.messages = [];
    this.waiters = [];
    this.closeCode = null;
    this.closed = new Promise((resolve) => ws.once('close', (code) => {
      this.closeCode = code;
      clearInterval(this.pinger);
      resolve(code);
    }));
    ws.on('message', (data) => {
      const message = SignalResponse.fromBinary(new Uint8Array(data)).message;
      this.messages.push(message);
      for (const w of [...this.waiters]) w(message);
    });
  }

  send(kind, value) {
    if (this.ws.readyState === WebSocket.OPEN) this.ws.send(new SignalRequest({ message: { case: kind, value } }).toBinary());
  }

  sendRaw(data, binary = true) {
    this.ws.send(data, { binary });
  }

  // Resolves with the first message of `kind` (past or future) that passes `predicate`.
  next(kind, predicate = () => true, timeoutMs = 5000) {
    const match = (m) => m.case === kind && predicate(m.value);
    const seen = this.messages.find(match);
    if (seen) return Promise.resolve(seen.value);
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.waiters = this.waiters.filter((w) => w !== waiter);
        reject(new Error(`no ${kind} within ${timeoutMs} ms`));
      }, timeoutMs);
      const waiter = (m) => {
        if (!match(m)) return;
        clearTimeout(timer);
        this.waiters = this.waiters.filter((w) => w !== waiter);
        resolve(m.value);
      };
      this.waiters.push(waiter);
    });
  }

  // The server still answers: a ping with a fresh timestamp comes back.
  async answersPing() {
    const stamp = BigInt(Date.now()) * 1000n + BigInt(Math.floor(Math.random() * 1000));
    this.send('pingReq', new Ping({ timestamp: stamp }));
    await this.next('pongResp', (p) => p.lastPingTimestamp === stamp);
    return true;
  }

  close() {
    clearInterval(this.pinger);
    this.ws.close();
    return this.closed;
  }

  // Gone without a word: no leave, no close frame, no more pings.
  vanish() {
    clearInterval(this.pinger);
    this.ws.removeAllListeners('message');
    this.ws._socket?.pause();
  }
}
