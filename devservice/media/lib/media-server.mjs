import { Rooms } from './rooms.mjs';
import { Webhooks } from './webhooks.mjs';
import { startHttp } from './http-server.mjs';
import { tokenVerifier } from './tokens.mjs';
import { log } from './log.mjs';

// Starts the whole server; used by server.mjs and by the tests in-process.
export async function startMediaServer(options) {
  const webhooks = new Webhooks(options);
  const rooms = new Rooms(options, webhooks);
  const { server, wss, port } = await startHttp(options, rooms, tokenVerifier(options));
  log(`listening on ${options.host}:${port}, media on ${options.rtcAddress}`);
  return {
    port,
    rooms,
    url: `ws://${options.host}:${port}`,
    async stop() {
      rooms.close();
      for (const ws of wss.clients) ws.terminate();
      await new Promise((resolve) => server.close(resolve));
      await webhooks.drain();
    },
  };
}
