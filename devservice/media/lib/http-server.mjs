import { createServer } from 'node:http';
import { WebSocketServer } from 'ws';
import { verifyJoinToken, tokenOf, TokenError } from './tokens.mjs';
import { log, warn } from './log.mjs';

// HTTP side of the signalling: `/rtc` upgrades to the signal WebSocket, `/rtc/validate`
// says why a token is refused, and the single-connection path `/rtc/v1` answers 404 so that
// clients fall back to two peer connections.
export function startHttp(options, rooms, verifier) {
  const wss = new WebSocketServer({ noServer: true, maxPayload: options.maxMessageBytes });
  const allowedRoom = options.roomPattern ? new RegExp(options.roomPattern) : null;

  async function grantFor(request, url) {
    const grant = await verifyJoinToken(verifier, tokenOf(request, url));
    if (allowedRoom && !allowedRoom.test(grant.room)) throw new TokenError('no such room on this server');
    return grant;
  }

  const server = createServer(async (request, response) => {
    const url = new URL(request.url, 'http://media');
    if (url.pathname === '/rtc/validate' && request.method === 'GET') {
      try {
        await grantFor(request, url);
        response.writeHead(200, { 'Content-Type': 'text/plain' }).end('success');
      } catch (error) {
        if (!(error instanceof TokenError)) warn(`validate failed: ${error.message}`);
        response.writeHead(401, { 'Content-Type': 'text/plain' }).end(error instanceof TokenError ? error.message : 'invalid request');
      }
      return;
    }
    if (url.pathname === '/' && request.method === 'GET') {
      response.writeHead(200, { 'Content-Type': 'text/plain' }).end('OK');
      return;
    }
    response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
  });

  server.on('upgrade', async (request, socket, head) => {
    socket.on('error', () => {});
    const url = new URL(request.url, 'http://media');
    const refuse = (status, text) => {
      socket.end(`HTTP/1.1 ${status} ${status === 401 ? 'Unauthorized' : 'Not Found'}\r\nContent-Type: text/plain\r\nContent-Length: ${Buffer.byteLength(text)}\r\nConnection: close\r\n\r\n${text}`);
    };
    if (url.pathname !== '/rtc') return refuse(404, 'not found');
    let grant;
    try {
      grant = await grantFor(request, url);
    } catch (error) {
      return refuse(401, error instanceof TokenError ? error.message : 'invalid request');
    }
    wss.handleUpgrade(request, socket, head, (ws) => {
      ws.on('error', (error) => log(`socket of ${grant.identity}: ${error.message}`));
      if (url.searchParams.get('reconnect') === '1') {
        rooms.refuseResume(ws);
        return;
      }
      rooms.join(grant, ws, url.searchParams);
    });
  });

  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(options.port, options.host, () => resolve({ server, wss, port: server.address().port }));
  });
}
