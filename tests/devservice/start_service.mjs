// Starts the development service on a free loopback port for a Node test; resolves with the
// child process and its base address once it listens.
import { spawn } from 'node:child_process';

export async function startService(binary, extraArguments = []) {
  const service = spawn(binary, ['--port', '0', ...extraArguments], { stdio: ['ignore', 'ignore', 'pipe'] });
  const base = await new Promise((resolve, reject) => {
    let seen = '';
    service.stderr.on('data', (chunk) => {
      seen += chunk;
      const match = /listening on (http:\/\/[0-9.:]+)/.exec(seen);
      if (match) resolve(match[1]);
    });
    service.on('exit', (code) => reject(new Error(`service exited with ${code}`)));
    setTimeout(() => reject(new Error('service did not start')), 10000);
  });
  return { service, base };
}
