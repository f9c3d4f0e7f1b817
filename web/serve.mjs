// A static file server for the built page, on 127.0.0.1 only.
// Usage: node web/serve.mjs FOLDER [PORT] [--max-age=SECONDS] [--log]
//   PORT 0 or none: a free one. --max-age: send `Cache-Control: max-age=N`,
//   as many hosts do, instead of `no-cache` (the update tests use it).
//   --log: one line per answer, "STATUS PATH BYTES" (the benchmark counts).
// Prints the address it serves at on its first line.
//
// Only files that lie inside FOLDER once symbolic links are resolved are
// served; a request whose path cannot be read answers 400 and the server
// goes on serving. Every answer carries a validator (ETag), so a browser that
// revalidates a file it holds gets 304 instead of the whole file again.
import { createServer } from 'node:http';
import { readFile, realpath, stat } from 'node:fs/promises';
import { createHash } from 'node:crypto';
import { extname, join, sep } from 'node:path';

const args = process.argv.slice(2);
const options = args.filter((arg) => arg.startsWith('--'));
const [folder = 'build/web', portText = '0'] = args.filter((arg) => !arg.startsWith('--'));
const maxAgeOption = options.find((arg) => arg.startsWith('--max-age='));
const cacheControl = maxAgeOption ? `max-age=${Number(maxAgeOption.slice(10))}` : 'no-cache';
const log = options.includes('--log');
const root = await realpath(folder);
const types = {
  '.html': 'text/html; charset=utf-8', '.css': 'text/css', '.js': 'text/javascript',
  '.mjs': 'text/javascript', '.wasm': 'application/wasm', '.png': 'image/png',
  '.webmanifest': 'application/manifest+json', '.json': 'application/json',
};

// The file a request names, or null when it names none inside the folder;
// throws on a request path that is not valid (bad percent escapes, ...).
async function fileFor(url) {
  const path = decodeURIComponent(new URL(url, 'http://localhost').pathname);
  if (path.includes('\0')) throw new URIError('NUL in path');
  let file;
  try {
    file = await realpath(join(root, path.endsWith('/') ? `${path}index.html` : path));
  } catch {
    return null;
  }
  if (!file.startsWith(root + sep)) return null;
  return (await stat(file)).isFile() ? file : null;
}

async function answer(request, response) {
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    response.writeHead(405, { Allow: 'GET, HEAD' }).end();
    return;
  }
  let file;
  try {
    file = await fileFor(request.url);
  } catch {
    response.writeHead(400).end();
    return;
  }
  if (!file) {
    response.writeHead(404).end();
    return;
  }
  const body = await readFile(file);
  const tag = `"${createHash('sha256').update(body).digest('base64url').slice(0, 27)}"`;
  const headers = { 'Content-Type': types[extname(file)] ?? 'application/octet-stream',
    'Cache-Control': cacheControl, ETag: tag };
  const fresh = request.headers['if-none-match'] === tag;
  response.writeHead(fresh ? 304 : 200, headers);
  const sent = fresh || request.method === 'HEAD' ? 0 : body.length;
  response.end(sent ? body : undefined);
  if (log) console.log(`${fresh ? 304 : 200} ${request.url} ${sent}`);
}

const server = createServer((request, response) => {
  answer(request, response).catch(() => {
    if (!response.headersSent) response.writeHead(500);
    response.end();
  });
});
// Requests node itself cannot parse.
server.on('clientError', (error, socket) => {
  if (socket.writable) socket.end('HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n');
  else socket.destroy();
});
server.listen(Number(portText), '127.0.0.1', () => {
  console.log(`http://127.0.0.1:${server.address().port}/`);
});
