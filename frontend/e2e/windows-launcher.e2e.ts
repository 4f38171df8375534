// The Windows launcher, tavrin.exe, under Wine: with no Edge there it serves
// its pages on loopback and prints the sign-in address, as tavrin-serve
// does; Chromium signs in and installs, updates and starts the demo game
// client, itself a Windows program, through the Windows build's own HTTP
// server, client, archive reader (System32's tar.exe, here the tests'
// stand-in) and process start. One Wine prefix and one launcher run serve the
// whole file: a Wine start is slow. Runs once the Windows build has linked
// the launcher and the demo client (make windows-test).
import { spawn, spawnSync, type ChildProcess } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { openBrowser, snapshot, type Browser } from './support/browser';
import { repoRoot } from './support/paths';
import { eventually } from './support/ports';
import { scratchFolder, startPortal, type Portal } from './support/processes';

const winBin = join(repoRoot, 'build-win', 'bin');
const windowsLauncher = join(winBin, 'tavrin.exe');
const windowsDemoClient = join(winBin, 'demo-client');
const standInTar = join(repoRoot, 'build-win', 'tests', 'stand_in_tar', 'tar.exe');
const wineRun = join(repoRoot, 'scripts', 'wine-run.sh');
const wineserver = '/usr/lib/wine/wineserver';
const LONG = { timeout: 120_000 };

// The Windows build carries a stand-in until it can link the launcher.
const linked = existsSync(windowsLauncher) && !readFileSync(windowsLauncher).includes('the launcher is not linked');

let scratch: ReturnType<typeof scratchFolder>;
let portal: Portal;
let launcher: ChildProcess | undefined;
let launcherOutput = '';
let dir = '';
let prefix = '';
let browser: Browser;
let page: Page;
let authUrl = '';

const button = (name: string) => page.getByRole('button', { name, exact: true });
const statusPanel = () => page.getByRole('region', { name: 'Trạng thái game' });
const isWindowsProgram = (path: string) => readFileSync(path).subarray(0, 2).toString('latin1') === 'MZ';

describe.skipIf(!linked)('tavrin.exe under Wine', () => {
  beforeAll(async () => {
    for (const needed of [join(windowsDemoClient, 'game.exe'), standInTar]) {
      if (!existsSync(needed)) throw new Error(`${needed} missing: build the Windows tree (make windows-test)`);
    }
    scratch = scratchFolder('tavrin-e2e-windows-');
    // The portal publishes the Windows build of the demo client.
    portal = await startPortal(scratch.path, ['--demo-client', windowsDemoClient]);
    dir = join(scratch.path, 'Tavrin');
    prefix = join(scratch.path, 'wineprefix');
    mkdirSync(dir, { recursive: true });
    copyFileSync(windowsLauncher, join(dir, 'tavrin.exe'));
    writeFileSync(join(dir, 'update.ini'), `${portal.api}\n`);
    // A Windows 10 or 11 machine has tar.exe in System32; the new prefix gets
    // the stand-in there before the launcher starts.
    const boot = spawnSync(wineRun, [prefix, 'cmd', '/c', 'exit'], { encoding: 'utf8', timeout: 120_000 });
    if (boot.status !== 0) throw new Error(`wine prefix: ${boot.stderr}`);
    copyFileSync(standInTar, join(prefix, 'drive_c', 'windows', 'system32', 'tar.exe'));
    // No default browser either: the address line is the way in.
    launcher = spawn(wineRun, [prefix, join(dir, 'tavrin.exe')], {
      cwd: dir,
      env: { ...process.env, WINEDLLOVERRIDES: 'winebrowser.exe=d' },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    launcher.stdout?.on('data', (chunk: Buffer) => (launcherOutput += chunk.toString('utf8')));
    launcher.stderr?.on('data', (chunk: Buffer) => (launcherOutput += chunk.toString('utf8')));
    await eventually(
      'the address printed by tavrin.exe',
      () => {
        if (launcher?.exitCode !== null) throw new Error(`tavrin.exe exited: ${launcherOutput}`);
        authUrl = /http:\/\/127\.0\.0\.1:\d+\/__shell\/auth\?secret=[A-Za-z0-9._~-]+/.exec(launcherOutput)?.[0] ?? '';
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
    await statusPanel().getByText('Chưa thấy file game trong thư mục hiện tại').waitFor();
    await statusPanel().getByText('Sẵn sàng cập nhật từ server').waitFor();
    await snapshot(page, 'windows-launcher-fresh');
    expect(await button('Games').isVisible()).toBe(true);
  });

  it('"Tải Full" installs the Windows demo client through tar.exe', async () => {
    await button('Tải Full').click();
    await statusPanel().getByText('Game đã được cài đặt').waitFor(LONG);
    expect(isWindowsProgram(join(dir, 'game.exe'))).toBe(true);
    expect(readFileSync(join(dir, 'data', 'phien-ban.txt'), 'utf8')).toBe('1.0.0\n');
    expect(await statusPanel().getByText(/^Dung lượng: \d/).isVisible()).toBe(true);
    await snapshot(page, 'windows-launcher-installed');
  });

  it('"Vào Game" applies the update and starts the demo client at the chosen resolution', async () => {
    await button('Kiểm tra cập nhật').click();
    await statusPanel().getByText(/^Có \d+ file cần cập nhật$/).first().waitFor(LONG);

    await page.getByLabel('Độ phân giải').selectOption('800x600');
    await button('Vào Game').first().click();
    await statusPanel().getByText('Cập nhật hoàn tất, đang vào game...').waitFor(LONG);
    // The file the update adds (files outside the hash-checked list only
    // need to exist, so the changed version file stays as installed).
    expect(existsSync(join(dir, 'data', 'ghi-chu-1.0.1.txt'))).toBe(true);

    // The demo client, started by CreateProcessW, writes its log beside itself.
    const log = join(dir, 'game-demo.log');
    await eventually('the demo client to write its log', () => existsSync(log) && readFileSync(log, 'utf8').includes('manhinh'), 60_000);
    expect(readFileSync(log, 'utf8')).toContain('manhinh = 0');
    await snapshot(page, 'windows-launcher-launched');
  });

  it('without Edge, ends once its pages are closed, as the notice says', async () => {
    const ended = new Promise<number | null>((resolve) => launcher?.once('exit', (code) => resolve(code)));
    await page.close();
    // The page's event stream ends with it; the stream's heartbeat (every
    // 5 s) notices it gone, and the launcher waits 10 s for a reload.
    const code = await Promise.race([ended, new Promise<string>((resolve) => setTimeout(() => resolve('still running'), 60_000))]);
    expect(code).toBe(0);
    // Its standard error (replayed once it ended) carries the notice.
    expect(launcherOutput).toContain('chạy cho đến khi bạn đóng mọi trang của launcher');
    // The demo client it started is not its child: it ran and wrote its log.
    expect(existsSync(join(dir, 'game-demo.log'))).toBe(true);
  }, 90_000);
});
