// The Windows launcher, tavrin.exe, under Wine: with no Edge there it serves
// its pages on loopback and prints the sign-in address, as tavrin-serve
// does; Chromium signs in and the game page works through the Windows
// build's own HTTP server, client and file system layer. Runs once the
// Windows build has linked the launcher (make windows).
import { spawn, spawnSync, type ChildProcess } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { openBrowser, snapshot, type Browser } from './support/browser';
import { repoRoot } from './support/paths';
import { eventually } from './support/ports';
import { scratchFolder, startPortal, type Portal } from './support/processes';

const windowsLauncher = join(repoRoot, 'build-win', 'bin', 'tavrin.exe');
const wineRun = join(repoRoot, 'scripts', 'wine-run.sh');
const wineserver = '/usr/lib/wine/wineserver';

// The Windows build carries a stand-in until it can link the launcher.
const linked = existsSync(windowsLauncher) && !readFileSync(windowsLauncher).includes('the launcher is not linked');

let scratch: ReturnType<typeof scratchFolder>;
let portal: Portal;
let launcher: ChildProcess | undefined;
let prefix = '';
let browser: Browser;
let page: Page;
let authUrl = '';

describe.skipIf(!linked)('tavrin.exe under Wine', () => {
  beforeAll(async () => {
    scratch = scratchFolder('tavrin-e2e-windows-');
    portal = await startPortal(scratch.path);
    const dir = join(scratch.path, 'Tavrin');
    prefix = join(scratch.path, 'wineprefix');
    mkdirSync(dir, { recursive: true });
    copyFileSync(windowsLauncher, join(dir, 'tavrin.exe'));
    writeFileSync(join(dir, 'update.ini'), `${portal.api}\n`);
    let output = '';
    // No default browser either: the address line is the way in.
    launcher = spawn(wineRun, [prefix, join(dir, 'tavrin.exe')], {
      cwd: dir,
      env: { ...process.env, WINEDLLOVERRIDES: 'winebrowser.exe=d' },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    launcher.stdout?.on('data', (chunk: Buffer) => (output += chunk.toString('utf8')));
    launcher.stderr?.on('data', (chunk: Buffer) => (output += chunk.toString('utf8')));
    await eventually(
      'the address printed by tavrin.exe',
      () => {
        if (launcher?.exitCode !== null) throw new Error(`tavrin.exe exited: ${output}`);
        authUrl = /http:\/\/127\.0\.0\.1:\d+\/__shell\/auth\?secret=[A-Za-z0-9._~-]+/.exec(output)?.[0] ?? '';
        return authUrl !== '';
      },
      150_000,
    );
    browser = await openBrowser();
    page = await browser.newPage();
    await page.goto(authUrl);
  }, 240_000);

  afterAll(async () => {
    await browser?.close();
    if (prefix) spawnSync(wineserver, ['-k'], { env: { ...process.env, WINEPREFIX: prefix } });
    launcher?.kill('SIGKILL');
    await portal?.stop();
    scratch?.remove();
  });

  it('shows the game page for a fresh folder, configured from the portal', async () => {
    const origin = new URL(authUrl).origin;
    await page.goto(`${origin}/tai-game`);
    await page.getByRole('heading', { level: 1, name: 'Danh sách Games' }).waitFor();
    await page.getByRole('button', { name: /Nhập vai nhiều người chơi/ }).click();
    const status = page.getByRole('region', { name: 'Trạng thái game' });
    await status.getByText('Chưa thấy file game trong thư mục hiện tại').waitFor();
    await status.getByText('Sẵn sàng cập nhật từ server').waitFor();
    await snapshot(page, 'windows-launcher-fresh');
    expect(await page.getByRole('button', { name: 'Games', exact: true }).isVisible()).toBe(true);
  });
});
