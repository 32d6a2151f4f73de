#!/usr/bin/env node
// Mirvane's local media server: voice rooms for development and tests, speaking the
// signalling of the hosted service's media servers. See README.md beside this file.
import { parseOptions } from './lib/options.mjs';
import { startMediaServer } from './lib/media-server.mjs';
import { setQuiet } from './lib/log.mjs';

let options;
try {
  options = parseOptions(process.argv.slice(2));
} catch (error) {
  process.stderr.write(`mirvane-media: ${error.message}\n`);
  process.exit(2);
}
setQuiet(options.quiet);
const media = await startMediaServer(options);
// The one line on standard output: where clients connect.
process.stdout.write(`ws://${options.host}:${media.port}\n`);

let stopping = false;
const stop = async () => {
  if (stopping) return;
  stopping = true;
  await media.stop();
  process.exit(0);
};
process.on('SIGTERM', stop);
process.on('SIGINT', stop);
// Started by another process: go when it goes.
if (options.stdinLifeline) {
  process.stdin.on('end', stop);
  process.stdin.on('error', stop);
  process.stdin.resume();
}
