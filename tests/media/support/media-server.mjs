// Starts devservice/media/server.mjs as a child process for a test and mints its tokens.
import { spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { fileURLToPath } from 'node:url';
import { AccessToken } from 'livekit-server-sdk';

const serverPath = fileURLToPath(new URL('../../../devservice/media/server.mjs', import.meta.url));

export async function startMediaServer(extraArgs = [], { env = {}, nodeArgs = [] } = {}) {
  const apiKey = 'test-key';
  const apiSecret = randomBytes(24).toString('hex');
  const child = spawn(process.execPath, [...nodeArgs, serverPath, '--port', '0', ...extraArgs], {
    env: { ...process.env, ...env, MIRVANE_MEDIA_KEY: apiKey, MIRVANE_MEDIA_SECRET: apiSecret },
    stdio: ['pipe', 'pipe', 'pipe'],
  });
  let log = '';
  child.stderr.on('data', (d) => { log += d; });
  const url = await new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const line = out.split('\n')[0];
      if (out.includes('\n')) resolve(line.trim());
    });
    child.once('exit', (code) => reject(new Error(`media server exited with ${code}: ${log}`)));
  });
  const httpUrl = url.replace(/^ws/, 'http');
  return {
    url,
    httpUrl,
    apiKey,
    apiSecret,
    child,
    log: () => log,
    alive: () => child.exitCode === null && child.signalCode === null,
    async token(identity, room = 'room-a', { ttl = '10m', grant = {}, name = identity, secret = apiSecret } = {}) {
      const t = new AccessToken(apiKey, secret, { identity, name, ttl });
      t.addGrant({ roomJoin: true, room, canPublish: true, canSubscribe: true, canPublishData: true, ...grant });
      return t.toJwt();
    },
    async stop() {
      if (!this.alive()) return;
      const exited = new Promise((resolve) => child.once('exit', resolve));
      child.kill('SIGTERM');
      await exited;
    },
  };
}
