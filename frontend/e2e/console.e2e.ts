// The operator console against a real launcher and portal: sign-in, the
// token refresh with access tokens that expire within seconds, the launcher
// configuration read back by a freshly started launcher, update.ini on disk,
// and a list.pak made on this machine that a second launcher then updates
// from over HTTP.
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';

import type { Page, Route } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { openBrowser, snapshot, type Browser } from './support/browser';
import { distDir } from './support/paths';
import { ADMIN, scratchFolder, startLauncher, startPortal, type Launcher, type Portal } from './support/processes';
import { serveStatic, type StaticSite } from './support/static-server';

/** Access tokens live this many seconds, so they really expire during the suite. */
const ACCESS_TTL_S = 3;
const MISSING_WRITE_TOOL =
  'Không tìm thấy cơ chế ghi file local. Hãy mở trang admin trong Tavrin client, không mở bằng trình duyệt ngoài.';

let scratch: ReturnType<typeof scratchFolder>;
let portal: Portal;
let launcher: Launcher;
let browser: Browser;
let page: Page;
let refreshes = 0;
const sites: StaticSite[] = [];
const extraLaunchers: Launcher[] = [];

const stored = (key: string) => page.evaluate((name) => window.localStorage.getItem(name), key);
const button = (name: string) => page.getByRole('button', { name, exact: true });
const toolStatus = () => page.getByRole('status', { name: 'Trạng thái update.ini' });

/** Opens a console route and waits for its page heading. */
async function openConsole(route: string, heading: string) {
  await page.goto(`${launcher.origin}${route}`);
  try {
    await page.getByRole('heading', { level: 1, name: heading }).waitFor();
  } catch (failure) {
    await snapshot(page, `console-failed-${route.replaceAll('/', '-')}`);
    console.error(`[console e2e] ${heading} not shown at ${page.url()}`);
    throw failure;
  }
}

async function signIn(target: Page, password: string) {
  await target.getByLabel('Tài khoản Admin').fill(ADMIN.username);
  await target.getByLabel('Mật khẩu', { exact: true }).fill(password);
  await target.getByRole('button', { name: 'Đăng Nhập', exact: true }).click();
}

/**
 * Runs `use` with a launcher started afresh in a folder of its own and a
 * browser page signed in to it. Launchers share the host's cookie jar, so the
 * main page signs in to its own launcher again afterwards.
 */
async function withFreshLauncher(name: string, use: (started: Launcher, opened: Page) => Promise<void>) {
  const started = await startLauncher(join(scratch.path, name), portal.api);
  extraLaunchers.push(started);
  const opened = await browser.newPage();
  try {
    await opened.goto(started.authUrl);
    await opened.waitForFunction(() => Boolean(window.__tavrinShell?.bound && window.qvGame));
    await use(started, opened);
  } finally {
    await opened.close();
    // The page load runs the operator's session check (with a refresh when
    // the access token has expired); leaving the page before it ends would
    // drop the renewed pair, so wait for its answer.
    const checked = page.waitForResponse(
      (response) => response.url() === `${portal.api}/admin/me` && response.status() === 200,
    );
    await page.goto(launcher.authUrl);
    await checked;
  }
}

beforeAll(async () => {
  scratch = scratchFolder('tavrin-e2e-console-');
  portal = await startPortal(scratch.path, ['--admin-token-ttl', String(ACCESS_TTL_S)]);
  launcher = await startLauncher(scratch.path, portal.api);
  browser = await openBrowser();
  page = await browser.newPage();
  page.on('request', (request) => {
    if (request.method() === 'POST' && request.url() === `${portal.api}/admin/refresh`) refreshes++;
  });
  await page.goto(launcher.authUrl);
});

afterAll(async () => {
  await browser?.close();
  for (const site of sites) await site.close();
  for (const started of extraLaunchers) await started.stop();
  await launcher?.stop();
  await portal?.stop();
  scratch?.remove();
});

describe('the console in the launcher', () => {
  it('the console key typed on "/" leads to the sign-in page; a wrong password is refused, the right one signs in', async () => {
    await page.goto(`${launcher.origin}/`);
    await page.getByRole('banner').waitFor();
    await page.locator('body').click({ position: { x: 5, y: 400 } });
    await page.keyboard.type('pavlek3');
    await page.waitForURL(`${launcher.origin}/adminManager/login`);
    await page.getByRole('heading', { level: 1, name: 'Admin Panel' }).waitFor();
    await snapshot(page, 'console-sign-in');

    await signIn(page, 'sai-mat-khau');
    await page.getByRole('alert').getByText('Sai tài khoản hoặc mật khẩu').waitFor();
    expect(await stored('admin_token')).toBeNull();
    await snapshot(page, 'console-sign-in-refused');

    // The console loads in full 800 ms after a successful sign-in.
    const fullLoad = page.waitForEvent('load');
    await signIn(page, ADMIN.password);
    await fullLoad;
    expect(new URL(page.url()).pathname).toBe('/adminManager');
    await page.getByRole('heading', { level: 2, name: 'Dashboard' }).waitFor();
    const sidebar = page.locator('#console-sidebar');
    await sidebar.getByText('Đang đăng nhập').waitFor();
    expect(await sidebar.getByText('admin', { exact: true }).isVisible()).toBe(true);
    expect(await stored('admin_refresh_token')).toBeTruthy();
    expect(JSON.parse((await stored('admin_user')) ?? '{}').username).toBe('admin');
  });

  it('a page load with an expired access token is refreshed once and stays signed in', async () => {
    const before = await stored('admin_token');
    await page.waitForTimeout((ACCESS_TTL_S + 1.5) * 1000);
    refreshes = 0;
    await openConsole('/adminManager/app-config', 'Cấu hình App Client');
    expect(refreshes).toBe(1);
    expect(new URL(page.url()).pathname).toBe('/adminManager/app-config');
    const after = await stored('admin_token');
    expect(after).toBeTruthy();
    expect(after).not.toBe(before);
  });

  it('two pages whose token expires together both stay signed in, round after round', async () => {
    // Both pages hold the same stored pair, so both renew with the same
    // refresh token. Each renewal is held until the other page's has been
    // sent too (or a moment has passed), so they reach the portal together.
    const second = await browser.newPage();
    const refreshUrl = `${portal.api}/admin/refresh`;
    let arrived = 0;
    let releaseAll: () => void = () => undefined;
    let together = new Promise<void>((resolve) => (releaseAll = resolve));
    const holdUntilBoth = async (route: Route) => {
      arrived++;
      if (arrived >= 2) releaseAll();
      await Promise.race([together, new Promise((resolve) => setTimeout(resolve, 2000))]);
      await route.continue();
    };
    try {
      for (const opened of [page, second]) await opened.route(refreshUrl, holdUntilBoth);
      for (let round = 1; round <= 3; round++) {
        arrived = 0;
        together = new Promise<void>((resolve) => (releaseAll = resolve));
        await page.waitForTimeout((ACCESS_TTL_S + 1) * 1000);
        await Promise.all(
          [page, second].map((opened) => opened.goto(`${launcher.origin}/adminManager/app-config`)),
        );
        for (const [name, opened] of [['first', page], ['second', second]] as const) {
          await opened
            .getByRole('heading', { level: 1, name: 'Cấu hình App Client' })
            .waitFor({ timeout: 15_000 })
            .catch(async (failure: unknown) => {
              await snapshot(opened, `console-two-pages-round-${round}-${name}`);
              throw new Error(`round ${round}: the ${name} page is at ${opened.url()}: ${String(failure)}`);
            });
          expect(new URL(opened.url()).pathname, `round ${round}, ${name} page`).toBe('/adminManager/app-config');
        }
        expect(arrived, `round ${round}`).toBe(2);
      }
    } finally {
      await page.unroute(refreshUrl, holdUntilBoth);
      await second.close();
    }
    expect(await stored('admin_token')).toBeTruthy();
  });

  it('the app configuration is edited, saved and read by a launcher on its next start', async () => {
    const title = `Thiên Kiếm ${Date.now() % 100000}`;
    await openConsole('/adminManager/app-config', 'Cấu hình App Client');
    await page.getByLabel(/^Tên cửa sổ phần mềm/).fill(title);
    const hub = page.getByRole('switch', { name: 'Hub Game' });
    const hubWasOn = await hub.isChecked();
    await hub.setChecked(!hubWasOn, { force: true });
    for (const width of [1440, 1280, 900]) {
      await page.setViewportSize({ width, height: 900 });
      await snapshot(page, `console-app-config-${width}`);
    }
    // Narrower than 900 px the sidebar waits behind the menu button.
    await page.setViewportSize({ width: 390, height: 844 });
    await page.locator('#console-sidebar').waitFor({ state: 'hidden' });
    await page.getByRole('button', { name: 'Menu quản trị' }).click();
    await page.getByRole('link', { name: 'Create File Update' }).waitFor();
    await page.waitForTimeout(300); // the drawer's slide
    await snapshot(page, 'console-app-config-390-menu');
    await page.mouse.click(360, 500);
    await page.locator('#console-sidebar').waitFor({ state: 'hidden' });
    await page.setViewportSize({ width: 1400, height: 900 });
    await button('Lưu cấu hình').click();
    await page.getByText('Đã lưu cấu hình').waitFor();
    await page.getByRole('heading', { level: 1, name: 'Cấu hình App Client' }).waitFor();
    expect(await page.getByLabel(/^Tên cửa sổ phần mềm/).inputValue()).toBe(title);

    await withFreshLauncher('fresh-config', async (_, fresh) => {
      const appTitle = () => (window.__tavrinShell!.bound!.ConfiguredAppTitle as () => Promise<string>)();
      expect(await fresh.evaluate(appTitle)).toBe(title);
      const config = await fresh.evaluate(() => window.qvGame!.getConfig());
      expect(String(config.tavrinEnabled)).toBe(hubWasOn ? 'false' : 'true');
    });
  });

  it('update.ini is written through the local endpoint into the launcher folder and decoded again', async () => {
    const file = join(launcher.dir, 'update.ini');
    const before = readFileSync(file, 'utf8');
    await openConsole('/adminManager/app-config', 'Cấu hình App Client');
    const apiField = page.getByLabel(/^API Base URL/);

    await apiField.fill('ftp://khong-hop-le');
    await button('Mã hóa và tạo update.ini').click();
    await toolStatus().getByText(/^URL API không hợp lệ\. Ví dụ: http/).waitFor();
    expect(readFileSync(file, 'utf8')).toBe(before);
    expect(await page.evaluate(() => window.qvConfig?.apiBaseUrl)).toBe(portal.api);

    await apiField.fill(`${portal.api}/`);
    await button('Mã hóa và tạo update.ini').click();
    await toolStatus().getByText('Đã tạo và kiểm tra update.ini').waitFor();
    expect(await toolStatus().textContent()).toContain(`Path: ${file}`);
    const written = readFileSync(file, 'utf8');
    expect(written).toMatch(/^[A-Za-z0-9+/]+=*\n$/);
    expect(written).not.toContain('http');
    await page.getByText(`Đã tạo và kiểm tra update.ini: ${file}`).waitFor();

    await button('Giải mã update.ini').click();
    await toolStatus().getByText('Đã giải mã update.ini').waitFor();
    expect(await toolStatus().textContent()).toContain(`Giải mã: ${portal.api}`);
    expect(await toolStatus().textContent()).toContain(`Mã hóa: ${written.trim()}`);
    expect(await stored('qv_api_base_url')).toBe(portal.api);
    await snapshot(page, 'console-update-ini');
  });

  it('a list.pak made on this machine lets a second launcher update itself from that folder over HTTP', async () => {
    const pack = join(scratch.path, 'pack');
    const files: Record<string, Buffer> = {
      'game.exe': Buffer.from('MZ demo client build 2'),
      'data/map01.pak': Buffer.alloc(96 * 1024, 7),
      'Data2/Doc Huong Dan.txt': Buffer.from('Hướng dẫn\n'),
    };
    for (const [relPath, bytes] of Object.entries(files)) {
      mkdirSync(dirname(join(pack, relPath)), { recursive: true });
      writeFileSync(join(pack, relPath), bytes);
    }
    writeFileSync(join(pack, 'build.log'), 'not listed');

    await openConsole('/adminManager/update-manifest', 'Create File Update');
    await page.getByText('Đang tải đường dẫn đã lưu...').waitFor({ state: 'detached' });
    await page.getByLabel('Thư mục nguồn').fill(pack);
    await page.getByLabel('File output').fill(join(pack, 'list.pak'));
    await page.getByLabel('Update Host/CDN').fill('');
    await button('Create ở client').click();
    await page.getByText(/^Nguồn tạo: Client\. /).waitFor();
    await page.getByText('Preview manifest (3/3)').waitFor();
    const manifest = readFileSync(join(pack, 'list.pak'), 'utf8');
    expect(manifest.split('\n').map((line) => line.split('|')[0])).toEqual(['data/map01.pak', 'Data2/Doc Huong Dan.txt', 'game.exe', '']);
    expect(await page.getByText('list.pak public URL').count()).toBe(0);

    const site = await serveStatic(pack);
    sites.push(site);
    await page.getByLabel('Update Host/CDN').fill(`${site.origin}/`);
    await page.getByText(`${site.origin}/list.pak`, { exact: true }).waitFor();
    for (const width of [1440, 1280, 900]) {
      await page.setViewportSize({ width, height: 900 });
      await snapshot(page, `console-update-manifest-${width}`);
    }
    await page.setViewportSize({ width: 1400, height: 900 });
    await button('Gán vào Update Host').click();
    await page.getByText('Đã gán Update Host vào cấu hình App').waitFor();

    await withFreshLauncher('second', async (second, secondPage) => {
      const check = await secondPage.evaluate(() => window.qvGame!.checkUpdates());
      expect(check.listUrl).toBe(`${site.origin}/list.pak`);
      expect((check.updates as { relPath: string }[]).map((update) => update.relPath).sort()).toEqual(
        Object.keys(files).sort(),
      );
      await secondPage.evaluate((updates) => window.qvGame!.applyUpdates(updates as never), check.updates);
      for (const [relPath, bytes] of Object.entries(files)) {
        expect(readFileSync(join(second.dir, relPath)).equals(bytes)).toBe(true);
      }
      expect((await secondPage.evaluate(() => window.qvGame!.checkUpdates())).upToDate).toBe(true);
    });
  });

  it('a refresh token revoked on the server ends on the sign-in page', async () => {
    // A settled session first: no refresh of the page's own under way.
    await openConsole('/adminManager/app-config', 'Cấu hình App Client');
    // Rotating the page's refresh token makes the one it holds worthless;
    // signing out with the new pair revokes the session itself.
    const rotated = await fetch(`${portal.api}/admin/refresh`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', 'x-refresh-token': (await stored('admin_refresh_token')) ?? '' },
      body: '{}',
    });
    const pair = (await rotated.json()) as { token: string };
    expect(rotated.ok).toBe(true);
    const loggedOut = await fetch(`${portal.api}/admin/logout`, {
      method: 'POST',
      headers: { Authorization: `Bearer ${pair.token}` },
    });
    expect(loggedOut.ok).toBe(true);
    refreshes = 0;
    await page.goto(`${launcher.origin}/adminManager/users`);
    await page.waitForURL(`${launcher.origin}/adminManager/login`);
    await page.getByRole('heading', { level: 1, name: 'Admin Panel' }).waitFor();
    expect(refreshes).toBe(1);
    expect([await stored('admin_token'), await stored('admin_refresh_token'), await stored('admin_user')]).toEqual([
      null,
      null,
      null,
    ]);
  });
});

describe('the console from a plain static server', () => {
  it('shows the missing-tool text after the 5 s wait', async () => {
    const site = await serveStatic(distDir);
    sites.push(site);
    const web = await browser.newPage();
    await web.goto(`${site.origin}/adminManager/login`);
    await web.evaluate((api) => window.localStorage.setItem('qv_api_base_url', api), portal.api);
    await web.reload();
    // The console loads in full 800 ms after the sign-in: wait for that load.
    const fullLoad = web.waitForEvent('load');
    await signIn(web, ADMIN.password);
    await fullLoad;
    expect(new URL(web.url()).pathname).toBe('/adminManager');
    await web.goto(`${site.origin}/adminManager/app-config`);
    await web.getByRole('heading', { level: 1, name: 'Cấu hình App Client' }).waitFor();
    await web.getByLabel(/^API Base URL/).fill(portal.api);

    const startedAt = Date.now();
    await web.getByRole('button', { name: 'Mã hóa và tạo update.ini', exact: true }).click();
    const status = web.getByRole('status', { name: 'Trạng thái update.ini' });
    await status.getByText('Đang tạo update.ini, vui lòng chờ...').waitFor();
    await status.getByText(MISSING_WRITE_TOOL).waitFor({ timeout: 15_000 });
    expect(Date.now() - startedAt).toBeGreaterThanOrEqual(5000);
    expect(await web.evaluate(() => window.localStorage.getItem('qv_api_base_url'))).toBe(portal.api);
    await snapshot(web, 'console-web-missing-tool');
    await web.close();
  });
});
