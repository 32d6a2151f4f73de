import { createHash, randomUUID } from 'node:crypto';
import { AccessToken } from 'livekit-server-sdk';
import { WebhookEvent } from '@livekit/protocol';
import { warn } from './log.mjs';

// Room events for the service that hands out tokens, in the usual webhook form: a JSON
// WebhookEvent whose Authorization header is a token signed with the API secret that
// carries the body's SHA-256. Sent one at a time, in order.
export class Webhooks {
  constructor(options) {
    this.url = options.webhook;
    this.apiKey = options.apiKey;
    this.apiSecret = options.apiSecret;
    this.queue = Promise.resolve();
  }

  send(event, room, participant) {
    if (!this.url) return;
    const body = new WebhookEvent({
      event,
      id: `EV_${randomUUID()}`,
      createdAt: BigInt(Math.floor(Date.now() / 1000)),
      room: room.info(),
      participant: participant?.info(),
    }).toJsonString();
    this.queue = this.queue.then(() => this.post(event, body));
  }

  async post(event, body) {
    try {
      const token = new AccessToken(this.apiKey, this.apiSecret, { ttl: '5m' });
      token.sha256 = createHash('sha256').update(body).digest('base64');
      const response = await fetch(this.url, {
        method: 'POST',
        headers: { 'Content-Type': 'application/webhook+json', Authorization: await token.toJwt() },
        body,
        signal: AbortSignal.timeout(5000),
      });
      if (!response.ok) warn(`webhook ${event} answered ${response.status}`);
    } catch (error) {
      warn(`webhook ${event} failed: ${error.message}`);
    }
  }

  // Resolves once everything queued so far has been sent (or failed).
  drain() {
    return this.queue;
  }
}
