// The game page inside the launcher: a fresh launcher folder, the demo
// portal, and the demo game client installed, updated and started for real.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import type { AddressInfo } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { updateAppConfig } from './support/admin-api';
import { snapshot, type Browser } from './support/browser';
import { eventually } from './support/ports';
import type { Launcher, Portal } from './support/processes';
import { serveSlowArchive } from './support/slow-archive';
import { startWorld, type World } from './support/world';

const LONG = { timeout: 120_000 };

let portal: Portal;
let launcher: Launcher;
let browser: Browser;
let page: Page;

const button = (name: string) => page.getByRole('button', { name, exact: true });
const statusPanel = () => page.getByRole('region', { name: 'Trạng thái game' });

let world: World;

beforeAll(async () => {
  world = await startWorld('tavrin-e2e-launcher-');
  ({ portal, launcher, browser, page } = world);
});

afterAll(async () => {
  await world?.stop();
});

describe('the game page in the launcher', () => {
  it('lists the game, then opens its launcher view on a fresh folder', async () => {
    await page.goto(`${launcher.origin}/tai-game`);
    await page.getByRole('heading', { level: 1, name: 'Danh sách Games' }).waitFor();
    await snapshot(page, 'game-list');

    await page.getByRole('button', { name: /Nhập vai nhiều người chơi/ }).click();
    await page.getByRole('heading', { name: 'Launcher Options' }).waitFor();
    await statusPanel().getByText('Chưa thấy file game trong thư mục hiện tại').waitFor();
    await statusPanel().getByText('Sẵn sàng cập nhật từ server').waitFor();
    expect(await button('Games').isVisible()).toBe(true);
    await snapshot(page, 'launcher-fresh');
  });

  it('"Mở Auto" without a configured Auto folder only alerts', async () => {
    const shown = new Promise<string>((resolve) =>
      page.once('dialog', (dialog) => {
        resolve(dialog.message());
        void dialog.accept();
      }),
    );
    await button('Mở Auto').click();
    expect(await shown).toBe('Không tìm thấy thư mục Auto. Vui lòng cấu hình Thư mục Auto trong trang Admin.');
    expect(await statusPanel().getByRole('alert').count()).toBe(0);
  });

  it('"Reload" reads the configuration from the server again', async () => {
    await button('Reload').click();
    await page.getByText('Đã tải config mới từ server').waitFor();
    await statusPanel().getByText('Đã reload config từ server!').waitFor();
    await snapshot(page, 'reloaded');
  });

  it('"Dừng" stops a slow download', async () => {
    const slow = await serveSlowArchive();
    const restore = await updateAppConfig(portal.api, { gameDownloadUrl: slow.url });
    try {
      await button('Tải Full').click();
      await statusPanel().getByRole('progressbar', { name: 'Tiến độ' }).waitFor();
      await statusPanel().getByText(/^Đang tải: /).waitFor(LONG);
      await snapshot(page, 'downloading');

      await button('Dừng').first().click();
      await statusPanel().getByText('Đã dừng cập nhật').waitFor();
      await eventually('the download to be abandoned', () => slow.stats().abandoned >= 1);
      // The stopped call itself ends quietly: no error box, back to idle.
      await page.waitForTimeout(1000);
      expect(await statusPanel().getByRole('alert').count()).toBe(0);
      expect(await statusPanel().getAttribute('data-state')).toBe('idle');
      await snapshot(page, 'stopped');
    } finally {
      await updateAppConfig(portal.api, restore);
      await slow.close();
    }
  });

  it('shows speed and time left while downloading, and takes a bandwidth cap while it runs', async () => {
    const slow = await serveSlowArchive();
    const restore = await updateAppConfig(portal.api, { gameDownloadUrl: slow.url, gameDownloadShowSpeed: 'true' });
    const capForm = page.getByRole('form', { name: 'Giới hạn tốc độ tải' });
    const capInput = capForm.getByLabel('Giới hạn tốc độ tải (MB/s)');
    try {
      await capForm.getByRole('status').getByText('Không giới hạn').waitFor();
      await button('Tải Full').click();
      const speed = statusPanel().getByLabel('Tốc độ tải');
      await speed.waitFor(LONG);
      await eventually('a speed with the time left', async () =>
        /^\d+(,\d)? (KB|MB)\/s · còn \d+ (giây|phút|giờ)/.test((await speed.textContent()) ?? ''),
      );
      await snapshot(page, 'download-speed');

      // The cap is taken while the download runs.
      await capInput.fill('0,5');
      await capForm.getByRole('button', { name: 'Lưu giới hạn' }).click();
      await capForm.getByRole('status').getByText('Tối đa 0,5 MB/s').waitFor();
      await button('Dừng').first().click();
      await statusPanel().getByText('Đã dừng cập nhật').waitFor();

      // Kept by the launcher: a new page load shows it again.
      await page.reload();
      await page.getByRole('button', { name: /Nhập vai nhiều người chơi/ }).click();
      await capForm.getByRole('status').getByText('Tối đa 0,5 MB/s').waitFor();
      expect(await capInput.inputValue()).toBe('0,5');
    } finally {
      await capInput.fill('');
      await capForm.getByRole('button', { name: 'Lưu giới hạn' }).click();
      await capForm.getByRole('status').getByText('Không giới hạn').waitFor();
      await updateAppConfig(portal.api, restore);
      await slow.close();
    }
  });

  it('"Tải Full" installs a ZIP whose names carry the UTF-8 flag (as Python and Windows tools write them)', async () => {
    const folder = mkdtempSync(join(tmpdir(), 'tavrin-e2e-pyzip-'));
    const zip = join(folder, 'tavrin-full.zip');
    execFileSync('python3', [
      '-c',
      `import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr(zipfile.ZipInfo('thư mục/'), b'')
    z.writestr('tên.txt', 'Võ lâm'.encode(), compress_type=zipfile.ZIP_DEFLATED)
    z.writestr('dữ liệu/bản đồ.dat', b'x' * 4096, compress_type=zipfile.ZIP_STORED)`,
      zip,
    ]);
    const body = readFileSync(zip);
    const host = createServer((_request, response) => {
      response.writeHead(200, { 'Content-Type': 'application/zip', 'Content-Length': String(body.length) });
      response.end(body);
    });
    await new Promise<void>((resolve) => host.listen(0, '127.0.0.1', resolve));
    const url = `http://127.0.0.1:${(host.address() as AddressInfo).port}/py/tavrin-full.zip`;
    const restore = await updateAppConfig(portal.api, { gameDownloadUrl: url });
    try {
      await button('Tải Full').click();
      await statusPanel().getByText('Cài đặt hoàn tất!').waitFor(LONG);
      expect(readFileSync(join(launcher.dir, 'tên.txt'), 'utf8')).toBe('Võ lâm');
      expect(statSync(join(launcher.dir, 'dữ liệu', 'bản đồ.dat')).size).toBe(4096);
      expect(statSync(join(launcher.dir, 'thư mục')).isDirectory()).toBe(true);
    } finally {
      await updateAppConfig(portal.api, restore);
      await new Promise((resolve) => host.close(resolve));
      rmSync(folder, { recursive: true, force: true });
    }
  });

  it('"Tải Full" installs the demo client', async () => {
    await button('Tải Full').click();
    await statusPanel().getByText('Game đã được cài đặt').waitFor(LONG);
    expect(existsSync(join(launcher.dir, 'game.exe'))).toBe(true);
    expect(await statusPanel().getByText(/^Dung lượng: \d/).isVisible()).toBe(true);
    await snapshot(page, 'installed');
  });

  it('"Vào Game" applies the pending update and starts the game at the chosen resolution', async () => {
    await button('Kiểm tra cập nhật').click();
    await statusPanel().getByText(/^Có \d+ file cần cập nhật$/).first().waitFor(LONG);
    await page.getByText(/^Danh sách \d+ file cần cập nhật$/).click();
    await snapshot(page, 'pending-update');

    await page.getByLabel('Độ phân giải').selectOption('800x600');
    await button('Vào Game').first().click();
    await statusPanel().getByText('Cập nhật hoàn tất, đang vào game...').waitFor(LONG);
    const log = join(launcher.dir, 'game-demo.log');
    await eventually('the demo client to write its log', () => existsSync(log) && readFileSync(log, 'utf8').includes('manhinh'));
    expect(readFileSync(log, 'utf8')).toContain('manhinh = 0');
    await snapshot(page, 'launched');

    // A second start reuses this page load's check.
    await page.getByLabel('Độ phân giải').selectOption('1024x768');
    await button('Vào Game').first().click();
    await eventually('the second start', () => readFileSync(log, 'utf8').includes('manhinh = 1'));
  });

  it('shows the self-update overlay on a "self-update" record', async () => {
    const overlayPage = await browser.newPage();
    const record = { phase: 'self-update', percent: 35, message: 'Đang tải bản launcher mới...', lock: true };
    // The page's event stream answers the record and ends; the browser
    // connects again shortly, so a subscriber that arrived after the first
    // answer still gets it.
    await overlayPage.route('**/__shell/events', (route) =>
      route.fulfill({
        status: 200,
        headers: { 'Content-Type': 'text/event-stream', 'Cache-Control': 'no-cache' },
        body: `retry: 300\nevent: game:progress\ndata: ${JSON.stringify(record)}\n\n`,
      }),
    );
    await overlayPage.goto(`${launcher.origin}/tai-game`);
    const overlay = overlayPage.getByRole('alertdialog', { name: 'Đang cập nhật launcher' });
    await overlay.waitFor();
    expect(await overlay.getByText('Đang tải bản launcher mới...').isVisible()).toBe(true);
    expect(await overlay.getByRole('progressbar').getAttribute('aria-valuenow')).toBe('35');
    await snapshot(overlayPage, 'self-update');
    await overlayPage.close();
  });
});
