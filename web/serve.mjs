// Serves the built page on the loopback address: wasm does not load from
// file:// URLs. Run directly it prints the address and serves until stopped:
//   node web/serve.mjs build-web/page [port]
import { readFileSync, readdirSync } from 'node:fs';
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { pathToFileURL } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
};

// How the tests and measurements start Debian's chromium: headless as root,
// without the GPU and without the network chatter a fresh profile starts.
export const CHROMIUM = {
  executablePath: '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
         '--disable-sync', '--no-first-run'],
};

// The processes this one started and theirs (the browser and its helpers),
// by pid: each one's parent, CPU ticks (user + system, 100 a second) and
// whether it is a renderer (where a page runs).
export function browserProcesses() {
  const all = new Map();
  for (const pid of readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      all.set(pid, { ppid: fields[1], ticks: Number(fields[11]) + Number(fields[12]),
                     renderer: readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('--type=renderer') });
    } catch { /* gone meanwhile */ }
  }
  const ours = new Map();
  for (let grew = true; grew;) {
    grew = false;
    for (const [pid, p] of all)
      if (!ours.has(pid) && (p.ppid === String(process.pid) || ours.has(p.ppid))) { ours.set(pid, p); grew = true; }
  }
  return ours;
}

// Resolves with the listening server and its address.
export function serve(dir, port = 0) {
  const root = resolve(dir);
  const server = createServer(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    const file = normalize(join(root, path.endsWith('/') ? path + 'index.html' : path));
    if (file !== root && !file.startsWith(root + sep)) {
      response.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(file);
      // No caching: a rebuilt page is seen at once.
      response.writeHead(200, {
        'Content-Type': TYPES[extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-cache',
      });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(port, '127.0.0.1', () => done({ server, url: `http://127.0.0.1:${server.address().port}/` }));
  });
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [dir = 'build-web/page', port = '0'] = process.argv.slice(2);
  const { url } = await serve(dir, Number(port));
  console.log(`Serving ${dir} at ${url} (port ${new URL(url).port}); Ctrl+C stops.`);
}
