// @vitest-environment node
// The static export as the launcher embeds it: every page file, its opening,
// and the pages booting in a real browser. Reuses dist/ when it is newer than
// every source, else builds it first.
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync, readdirSync, statSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { dirname, extname, join, posix } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';

import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { pageFiles, pageSourceFolders } from '../app/page-files.mjs';
import { BRIDGE_TAG, checkShellHead } from './shell-head.mjs';

const frontendDir = join(dirname(fileURLToPath(import.meta.url)), '..');
const distDir = join(frontendDir, 'dist');
const BOM = Buffer.from([0xef, 0xbb, 0xbf]);

function newestSourceTime(): number {
  let newest = 0;
  const visit = (path: string) => {
    const info = statSync(path);
    if (info.isDirectory()) {
      for (const name of readdirSync(path)) visit(join(path, name));
    } else if (!/\.test\.tsx?$/.test(path)) {
      newest = Math.max(newest, info.mtimeMs);
    }
  };
  for (const dir of ['app', 'shared', 'portal', 'admin', 'public', 'scripts']) visit(join(frontendDir, dir));
  for (const file of ['index.html', 'vite.config.ts', 'tsconfig.json', 'package.json', 'package-lock.json']) {
    visit(join(frontendDir, file));
  }
  return newest;
}

function oldestPageFileTime(): number | null {
  let oldest = Infinity;
  for (const file of pageFiles()) {
    const path = join(distDir, file);
    if (!existsSync(path)) return null;
    oldest = Math.min(oldest, statSync(path).mtimeMs);
  }
  return oldest;
}

function ensureBuilt() {
  const built = oldestPageFileTime();
  if (built !== null && built >= newestSourceTime()) return;
  execFileSync('npm', ['run', '--silent', 'build'], { cwd: frontendDir, stdio: 'pipe', timeout: 300_000 });
}

const readPage = (file: string) => readFileSync(join(distDir, file));
const text = (bytes: Buffer) => bytes.subarray(BOM.length).toString('utf8');

// The tags the post-build step adds for a page's own route, one a line.
const ROUTE_TAG = /^<link rel="(?:modulepreload|stylesheet)" crossorigin href="\/(assets\/[^"]+)">\n/gm;
const routeFilesOf = (html: string) => [...html.matchAll(ROUTE_TAG)].map((m) => m[1] ?? '');
const withoutRouteTags = (html: string) => html.replace(ROUTE_TAG, '');

beforeAll(ensureBuilt, 300_000);

describe('page files', () => {
  it.each(pageFiles())('%s opens with the byte-order mark and the plain bridge script', (file) => {
    const bytes = readPage(file);
    expect(bytes.subarray(0, 3).equals(BOM)).toBe(true);
    expect(checkShellHead(text(bytes))).toBeNull();
    expect(withoutRouteTags(text(bytes))).toBe(withoutRouteTags(text(readPage('index.html'))));
  });

  it.each(pageFiles())('%s names its own route chunks and styles, and no other route\'s', (file) => {
    const named = routeFilesOf(text(readPage(file)));
    for (const ref of named) expect(existsSync(join(distDir, ref))).toBe(true);
    const pageChunks = named.filter((ref) => /Page-[\w-]+\.js$/.test(ref)).map((ref) => ref.replace(/^assets\/|-[\w-]+\.js$/g, ''));
    const folders = pageSourceFolders(file);
    expect(pageChunks).toHaveLength(folders.filter((folder) => folder !== 'admin/layout/').length);
    expect(named.some((ref) => ref.includes('AdminLayout'))).toBe(folders.includes('admin/layout/'));
  });

  it('have the full head, bridge first', () => {
    const html = text(readPage('index.html'));
    const head = html.slice(html.indexOf('<head>'), html.indexOf('</head>'));
    const expected = [
      BRIDGE_TAG,
      '<meta charset="utf-8">',
      '<meta name="viewport" content="width=device-width, initial-scale=1">',
      '<title>Tavrin</title>',
      '<meta name="description" content="Cổng vào thế giới game của bạn.">',
      '<meta name="keywords" content="tavrin, game client, game kiếm hiệp">',
      '<meta property="og:title" content="Tavrin">',
      '<meta property="og:description" content="Cổng vào thế giới game của bạn.">',
      '<meta property="og:site_name" content="Tavrin">',
      '<meta property="og:locale" content="vi_VN">',
      '<meta property="og:image" content="http://127.0.0.1:8080/images/tavrin-mark.png">',
      '<meta property="og:image:width" content="1200">',
      '<meta property="og:image:height" content="630">',
      '<meta property="og:image:alt" content="Tavrin">',
      '<meta property="og:type" content="website">',
      '<meta name="twitter:card" content="summary_large_image">',
      '<meta name="twitter:image" content="http://127.0.0.1:8080/images/tavrin-mark.png">',
      '<link rel="icon" href="/images/tavrin-mark.png">',
      '<link rel="shortcut icon" href="/images/tavrin-mark.png">',
      'history.scrollRestoration="manual"',
    ];
    let at = -1;
    for (const piece of expected) {
      const found = head.indexOf(piece);
      expect({ piece, inOrder: found > at }).toEqual({ piece, inOrder: true });
      at = found;
    }
    expect(head.match(/host-bridge\.js/g)).toHaveLength(1);
  });

  it('load scripts and styles that exist, under 250 KB gzipped in all', () => {
    const html = text(readPage('index.html'));
    const refs = [...html.matchAll(/(?:src|href)="(\/assets\/[^"]+)"/g)].map((m) => m[1] ?? '');
    expect(refs.some((ref) => ref.endsWith('.js'))).toBe(true);
    let gzipped = 0;
    for (const ref of refs) {
      gzipped += gzipSync(readFileSync(join(distDir, ref))).length;
    }
    expect(gzipped).toBeLessThan(250 * 1024);
    expect(existsSync(join(distDir, 'images', 'tavrin-mark.png'))).toBe(true);
  });
});

describe('checkShellHead', () => {
  const page = (head: string, lang = ' lang="vi"') => `<!DOCTYPE html>\n<html${lang}>\n<head>\n${head}\n</head></html>`;
  it.each([
    ['the plain bridge first', page(`${BRIDGE_TAG}<meta charset="utf-8">`), null],
    ['another language', page(BRIDGE_TAG, ' lang="en"'), 'language'],
    ['no language', page(BRIDGE_TAG, ''), 'language'],
    ['a deferred bridge', page('<script defer src="/host-bridge.js"></script>'), 'first element'],
    ['a module bridge', page('<script type="module" src="/host-bridge.js"></script>'), 'first element'],
    ['the bridge second', page(`<meta charset="utf-8">${BRIDGE_TAG}`), 'first element'],
  ])('judges %s', (_, html, problem) => {
    const found = checkShellHead(html);
    if (problem === null) expect(found).toBeNull();
    else expect(found).toContain(problem);
  });
});

// Serves dist/ the way the launcher does: a file when the path names one,
// else the route's page file, else 404.html; plus a stand-in bridge script.
function servePages(): Promise<Server> {
  const types: Record<string, string> = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript',
    '.css': 'text/css',
    '.png': 'image/png',
  };
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url ?? '/', 'http://127.0.0.1').pathname);
    if (path === '/host-bridge.js') {
      response.writeHead(200, { 'Content-Type': 'application/javascript; charset=utf-8' });
      response.end('window.qvGame = { onProgress: function () { return function () {}; } };');
      return;
    }
    const p = path.replace(/^\//, '') || 'index';
    const t = p.replace(/\/$/, '');
    const candidates = [p, t && `${t}.html`, `${p}.html`, posix.join(p, 'index.html'), '404.html'];
    for (const candidate of candidates) {
      const file = candidate && join(distDir, ...candidate.split('/'));
      if (file && existsSync(file) && statSync(file).isFile()) {
        response.writeHead(200, { 'Content-Type': types[extname(file)] ?? 'application/octet-stream' });
        response.end(readFileSync(file));
        return;
      }
    }
    response.writeHead(404).end();
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

const chromiumPath = '/usr/bin/chromium';

describe.skipIf(!existsSync(chromiumPath))('pages in a browser', () => {
  let close: () => Promise<void> = async () => {};
  let openPage: (path: string) => Promise<{ path: string; heading: string; text: string; errors: string[]; assets: string[] }>;

  beforeAll(async () => {
    const server = await servePages();
    const { chromium } = await import('playwright-core');
    const browser = await chromium.launch({ executablePath: chromiumPath, args: ['--no-sandbox'] });
    const page = await browser.newPage();
    close = async () => {
      await browser.close();
      await new Promise((resolve) => server.close(resolve));
    };
    const origin = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
    let errors: string[] = [];
    let assets: string[] = [];
    page.on('pageerror', (error) => errors.push(error.message));
    page.on('request', (request) => {
      const path = new URL(request.url()).pathname;
      if (path.startsWith('/assets/')) assets.push(path.slice(1));
    });
    openPage = async (path) => {
      errors = [];
      assets = [];
      await page.goto(origin + path);
      const heading = (await page.locator('h1').first().textContent({ timeout: 30_000 })) ?? '';
      const text = (await page.textContent('body')) ?? '';
      await page.waitForLoadState('networkidle');
      return { path: new URL(page.url()).pathname, heading, text, errors, assets: [...new Set(assets)].sort() };
    };
  }, 120_000);

  afterAll(() => close(), 60_000);

  it.each([
    // Without an operator session the console guard moves to its sign-in page.
    ['/adminManager/users', '/adminManager/login', 'Admin Panel'],
    ['/tin-tuc.html', '/tin-tuc', 'Nội dung đang được cập nhật'],
    ['/khong-co', '/khong-co', '404'],
  ])('%s boots the shell at %s and shows %s', async (path, route, heading) => {
    const shown = await openPage(path);
    expect(shown.errors).toEqual([]);
    expect(shown.path).toBe(route);
    expect(shown.heading).toBe(heading);
  }, 60_000);

  // Every file a page file names is used, and what the page shows first
  // waits for nothing the shell fetches once it runs. Besides them a page
  // fetches only the player client with what it imports (axios, the API
  // base), which the shell starts fetching beside the route's chunks for
  // the page's first requests; the first paint does not wait for it.
  const LOADED_ON_FIRST_USE = /^assets\/(?:axios|player-client|base-url)-[\w-]+\.js$/;
  it.each([
    ['/', 'index.html', ['HomePage']],
    ['/tai-game', 'tai-game.html', ['GamePage']],
    ['/nap-tien', 'nap-tien.html', ['TopUpPage']],
    ['/member', 'member.html', ['MemberPage']],
    ['/adminManager/login', 'adminManager/login.html', ['AdminLoginPage']],
  ])('%s loads the shell and the files its page file names, of its own route only, and the player client on first use', async (path, file, routeChunks) => {
    const html = text(readPage(file));
    const named = [...new Set([...html.matchAll(/(?:src|href)="\/(assets\/[^"]+\.(?:js|css))"/g)].map((m) => m[1] ?? ''))].sort();
    const shown = await openPage(path);
    expect(shown.errors).toEqual([]);
    expect(shown.assets.filter((asset) => named.includes(asset))).toEqual(named);
    expect(shown.assets.filter((asset) => !named.includes(asset) && !LOADED_ON_FIRST_USE.test(asset))).toEqual([]);
    const chunkName = (asset: string) => /^assets\/(\w+(?:Page|Layout))-[\w-]+\.(?:js|css)$/.exec(asset)?.[1];
    expect([...new Set(shown.assets.map(chunkName).filter(Boolean))].sort()).toEqual(routeChunks);
  }, 60_000);
});
