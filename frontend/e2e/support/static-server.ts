// The built pages from a plain static server, as a web host would serve
// them: a file when the path names one, else the route's page file, else
// 404.html. There is no launcher behind it, so "/host-bridge.js" is missing
// unless a stand-in is given.
import { existsSync, readFileSync, statSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { extname, join, normalize, posix, sep } from 'node:path';

const TYPES: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.png': 'image/png',
  '.jpg': 'image/jpeg',
  '.svg': 'image/svg+xml',
  '.json': 'application/json',
};

export interface StaticSite {
  origin: string;
  close(): Promise<void>;
}

export function serveStatic(root: string, bridgeScript?: string): Promise<StaticSite> {
  const server: Server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url ?? '/', 'http://127.0.0.1').pathname);
    if (path === '/host-bridge.js' && bridgeScript !== undefined) {
      response.writeHead(200, { 'Content-Type': 'text/javascript; charset=utf-8' });
      response.end(bridgeScript);
      return;
    }
    const relative = path.replace(/^\/+/, '') || 'index';
    const trimmed = relative.replace(/\/$/, '');
    for (const candidate of [relative, `${trimmed}.html`, posix.join(relative, 'index.html'), '404.html']) {
      const file = normalize(join(root, ...candidate.split('/')));
      if (!file.startsWith(root + sep) && file !== root) continue;
      if (existsSync(file) && statSync(file).isFile()) {
        const status = candidate === '404.html' && relative !== '404.html' ? 404 : 200;
        response.writeHead(status, { 'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream' });
        response.end(readFileSync(file));
        return;
      }
    }
    response.writeHead(404).end();
  });
  return new Promise((resolve) =>
    server.listen(0, '127.0.0.1', () => {
      const port = (server.address() as AddressInfo).port;
      resolve({
        origin: `http://127.0.0.1:${port}`,
        close: () => new Promise((done) => server.close(() => done())),
      });
    }),
  );
}
