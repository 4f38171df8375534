// How fast the player pages become usable, measured in Chromium.
//
//   node bench/pages/page_speed.mjs [runs]        (after the CMake build)
//
// For the home page ("/"), the game page ("/tai-game"), the top-up page
// ("/nap-tien"), the member page ("/member", signed out) and the news pages
// ("/tin-tuc", an article) it loads the page `runs` times (default 15, after
// one warm-up load) and reports the median and worst time from the start of
// navigation until the page's main heading is on screen with its event
// handlers attached (the moment a click works; for an article, its title,
// which needs the portal's answer; for "/ (feed)", the first row of the news
// feed), the initial JavaScript of a page (the scripts and styles the page
// file names), gzipped, and what each page actually fetched of them. Pages
// are served twice: by a plain static server over frontend/dist with a
// stand-in bridge script (the pages' own cost), and by the launcher itself
// (build/bin/tavrin-serve, the pages it embeds) when it is built. The news
// comes from build/bin/tavrin-portal on a fresh demo data folder.
import { spawn } from 'node:child_process';
import { chmodSync, copyFileSync, existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';

import { distDir, launchChromium, median, repoRoot, serveDist } from './pages-support.mjs';

const serveBinary = join(repoRoot, 'build', 'bin', 'tavrin-serve');

const runs = Number(process.argv[2] ?? 15);
const portalBinary = join(repoRoot, 'build', 'bin', 'tavrin-portal');
const ARTICLE = '/tin-tuc/bai-viet?slug=khai-mo-may-chu-thanh-van-linh';
// Route, what shows that it is usable.
const ROUTES = [
  ['/', 'h1'],
  ['/ (feed)', '.news__row'],
  ['/tai-game', 'h1'],
  ['/nap-tien', 'h1'],
  ['/member', 'h1'],
  ['/tin-tuc', 'h1'],
  ['/tin-tuc/bai-viet (article)', 'h1.article__title'],
];
const pathOf = (route) => (route.endsWith('(article)') ? ARTICLE : route.replace(/ \(.*\)$/, ''));

// The demo portal on a free port: the news pages read their article from it.
async function startPortal() {
  const data = mkdtempSync(join(tmpdir(), 'tavrin-bench-portal-'));
  const port = await new Promise((resolve) => {
    const probe = createServer().listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
  const child = spawn(portalBinary, ['--listen', `127.0.0.1:${port}`, '--data', data, '--fast-password-hash'], {
    stdio: ['ignore', 'ignore', 'inherit'],
  });
  const api = `http://127.0.0.1:${port}/api`;
  for (let i = 0; i < 100; i++) {
    if (await fetch(`${api}/web-setting`).then((r) => r.ok, () => false)) break;
    await new Promise((done) => setTimeout(done, 100));
  }
  return {
    api,
    stop: async () => {
      child.kill('SIGTERM');
      await new Promise((done) => child.once('exit', done));
      rmSync(data, { recursive: true, force: true });
    },
  };
}

const portal = await startPortal();

// Targets: interactive within 300 ms; the home page's initial JavaScript at
// most 100 KB (100,000 bytes) gzipped.
const INTERACTIVE_TARGET_MS = 300;
const HOME_JS_TARGET_BYTES = 100_000;

function initialJavaScriptBytes() {
  const html = readFileSync(join(distDir, 'index.html'), 'utf8');
  const refs = [...html.matchAll(/(?:src|href)="(\/assets\/[^"]+\.(?:js|css))"/g)].map((m) => m[1]);
  const js = refs.filter((r) => r.endsWith('.js'));
  const size = (list) => list.reduce((sum, ref) => sum + gzipSync(readFileSync(join(distDir, ref))).length, 0);
  return { js: size(js), all: size(refs) };
}

function gzippedKiB(refs) {
  return refs.reduce((sum, ref) => sum + gzipSync(readFileSync(join(distDir, ref))).length, 0) / 1024;
}

function serveLauncher() {
  const home = mkdtempSync(join(tmpdir(), 'tavrin-bench-home-'));
  // Installed in a folder of its own, beside an update.ini naming the portal.
  const program = join(home, 'tavrin-serve');
  copyFileSync(serveBinary, program);
  chmodSync(program, 0o755);
  writeFileSync(join(home, 'update.ini'), `${portal.api}\n`);
  const child = spawn(program, [], {
    cwd: home,
    env: { ...process.env, HOME: home, XDG_DATA_HOME: join(home, 'data') },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  return new Promise((resolve, reject) => {
    let out = '';
    child.once('exit', (code) => reject(new Error(`tavrin-serve exited with ${code}`)));
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const match = /http:\/\/127\.0\.0\.1:\d+\/__shell\/auth\?secret=\S+/.exec(out);
      if (!match) return;
      resolve({
        origin: new URL(match[0]).origin,
        entry: match[0],
        stop: async () => {
          child.removeAllListeners('exit');
          child.kill('SIGTERM');
          await new Promise((done) => child.once('exit', done));
          rmSync(home, { recursive: true, force: true });
        },
      });
    });
  });
}

const browser = await launchChromium();

// The time, on the page's own clock (0 = start of navigation), when the main
// heading is there and a frame with it has been produced.
const ready = (page, selector) =>
  page.evaluate(
    (selector) =>
      new Promise((resolve) => {
        const check = () => {
          if (document.querySelector(selector)) requestAnimationFrame(() => resolve(performance.now()));
          else requestAnimationFrame(check);
        };
        check();
      }),
    selector,
  );

async function measure(site) {
  const page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
  if (site.entry) await page.goto(site.entry);
  const results = [];
  for (const [route, selector] of ROUTES) {
    const times = [];
    let fetched = [];
    for (let i = 0; i <= runs; i++) {
      const seen = [];
      const onResponse = (response) => {
        const path = new URL(response.url()).pathname;
        if (/^\/assets\/.+\.(?:js|css)$/.test(path)) seen.push(path);
      };
      page.on('response', onResponse);
      await page.goto(site.origin + pathOf(route), { waitUntil: 'commit' });
      const t = await ready(page, selector);
      page.off('response', onResponse);
      if (i > 0) times.push(t);
      if (i === 0) fetched = seen;
    }
    results.push({ route, median: median(times), worst: Math.max(...times), fetched });
  }
  await page.close();
  await site.stop();
  return results;
}

const servers = [['static (frontend/dist)', () => serveDist(portal.api)]];
if (existsSync(serveBinary)) servers.push(['tavrin-serve', serveLauncher]);
const report = [];
for (const [name, start] of servers) report.push([name, await measure(await start())]);
await browser.close();
await portal.stop();

const size = initialJavaScriptBytes();
console.log(`${runs} loads per page`);
for (const [name, results] of report) {
  for (const r of results) {
    const ratio = (r.median / INTERACTIVE_TARGET_MS).toFixed(2);
    console.log(
      `${name.padEnd(24)} ${r.route.padEnd(28)} interactive: median ${r.median.toFixed(0)} ms, worst ${r.worst.toFixed(0)} ms (median / ${INTERACTIVE_TARGET_MS} ms target: ${ratio})`,
    );
  }
}
// What each page fetched of the scripts and styles on its first load.
for (const r of report[0][1]) {
  const js = r.fetched.filter((ref) => ref.endsWith('.js'));
  console.log(`fetched by ${r.route.padEnd(28)} JS ${gzippedKiB(js).toFixed(1)} KiB, with styles ${gzippedKiB(r.fetched).toFixed(1)} KiB gzipped (${r.fetched.length} files)`);
}
const own = (prefix) => readdirSync(join(distDir, 'assets')).filter((f) => f.startsWith(prefix)).map((f) => `/assets/${f}`);
for (const page of ['HomePage-', 'NewsArticlePage-', 'TopUpPage-', 'MemberPage-']) {
  console.log(`own chunks ${page.padEnd(17)} ${gzippedKiB(own(page)).toFixed(1)} KiB gzipped (scripts and styles)`);
}
console.log(
  `initial JavaScript of /: ${size.js} bytes = ${(size.js / 1024).toFixed(1)} KiB gzipped (with styles ${(size.all / 1024).toFixed(1)} KiB); ` +
    `ratio to the ${HOME_JS_TARGET_BYTES / 1000} KB target: ${(size.js / HOME_JS_TARGET_BYTES).toFixed(2)} (target <= 1.00)`,
);
