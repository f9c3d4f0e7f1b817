// The local server (web/serve.mjs): bad requests get 400 and it goes on
// serving; nothing outside its folder is served, through links neither.
// Run by node's own test runner: node --test tests/web/serve_test.mjs
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const serveScript = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..', 'web', 'serve.mjs');

// A folder to serve, with a secret beside it and links inside it.
const place = mkdtempSync(join(tmpdir(), 'radon-serve-'));
const site = join(place, 'site');
mkdirSync(join(site, 'sub'), { recursive: true });
writeFileSync(join(site, 'index.html'), '<p>page</p>');
writeFileSync(join(site, 'sub', 'a.js'), 'a');
writeFileSync(join(place, 'secret.txt'), 'secret');
symlinkSync(join(place, 'secret.txt'), join(site, 'outside.txt'));
symlinkSync(place, join(site, 'up'));
symlinkSync(join(site, 'sub', 'a.js'), join(site, 'inside.js'));

async function startServer(...extra) {
  const server = spawn(process.execPath, [serveScript, site, '0', ...extra]);
  const address = await new Promise((found, failed) => {
    server.stdout.once('data', (line) => found(new URL(String(line).trim())));
    server.once('exit', (code) => failed(new Error(`the server ended with ${code}`)));
  });
  return { server, address };
}

function get(address, path, headers = {}) {
  return new Promise((done, failed) => {
    request({ host: address.hostname, port: address.port, path, headers }, (response) => {
      let body = '';
      response.on('data', (chunk) => { body += chunk; });
      response.on('end', () => done({ status: response.statusCode, headers: response.headers, body }));
    }).on('error', failed).end();
  });
}

// Bytes as they come, for requests the http client would not send.
function raw(address, text) {
  return new Promise((done, failed) => {
    const socket = connect(Number(address.port), address.hostname, () => socket.end(text));
    let answer = '';
    socket.on('data', (chunk) => { answer += chunk; });
    socket.on('end', () => done(answer));
    socket.on('error', failed);
  });
}

let served;
before(async () => { served = await startServer(); });
after(() => {
  served.server.kill();
  rmSync(place, { recursive: true, force: true });
});

test('serves the folder\'s files with their types', async () => {
  for (const [path, type, body] of [['/', 'text/html; charset=utf-8', '<p>page</p>'],
    ['/index.html', 'text/html; charset=utf-8', '<p>page</p>'], ['/sub/a.js', 'text/javascript', 'a'],
    ['/inside.js', 'text/javascript', 'a']]) {
    const answer = await get(served.address, path);
    assert.deepEqual([answer.status, answer.headers['content-type'], answer.body], [200, type, body], path);
    assert.equal(answer.headers['cache-control'], 'no-cache');
  }
});

test('malformed requests get 400 and the server goes on', async () => {
  for (const path of ['/%', '//%5c', '/%E0%A4%A', '/a%00b']) {
    assert.equal((await get(served.address, path)).status, 400, path);
    assert.equal((await get(served.address, '/')).status, 200, `after ${path}`);
  }
  assert.match(await raw(served.address, 'GARBAGE\r\n\r\n'), /^HTTP\/1\.1 400/);
  assert.equal((await get(served.address, '/')).status, 200);
});

test('nothing outside the folder is served', async () => {
  for (const path of ['/outside.txt', '/up/secret.txt', '/..%2fsecret.txt', '/sub/..%2f..%2fsecret.txt',
    '/missing.js', '/sub']) {
    const answer = await get(served.address, path);
    assert.equal(answer.status, 404, path);
    assert.equal(answer.body, '', path);
  }
});

test('a file the browser holds is revalidated without its body', async () => {
  const first = await get(served.address, '/sub/a.js');
  assert.ok(first.headers.etag);
  const again = await get(served.address, '/sub/a.js', { 'If-None-Match': first.headers.etag });
  assert.deepEqual([again.status, again.body], [304, '']);
});

test('--max-age sends a lifetime as many hosts do', async () => {
  const cached = await startServer('--max-age=600');
  try {
    assert.equal((await get(cached.address, '/')).headers['cache-control'], 'max-age=600');
  } finally {
    cached.server.kill();
  }
});
