// The portal as deployed: nginx with the site from deploy/ terminating TLS
// (a certificate from a CA made for this run) in front of tavrin-portal. The
// launcher reaches the portal and the update files only over https://,
// verifying the chain against that CA (TAVRIN_EXTRA_CA_FILE), and Chromium
// trusts the certificate's key. Through it: news, a full install and an
// update check, a player and a console sign-in, and a bank top-up paid by a
// notification sent through the proxy.
import { existsSync } from 'node:fs';
import { join } from 'node:path';

import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { openBrowser, snapshot, type Browser } from './support/browser';
import { freePort } from './support/ports';
import {
  ADMIN,
  PLAYER,
  scratchFolder,
  startLauncher,
  startPortal,
  type Launcher,
  type Portal,
} from './support/processes';
import { httpsRequest, makeTestCa, startTlsProxy, type TestCa, type TlsProxy } from './support/tls-proxy';

const LONG = { timeout: 120_000 };
const SEPAY_KEY = 'sepay-https-khoa-bi-mat';

let scratch: ReturnType<typeof scratchFolder>;
let ca: TestCa;
let portal: Portal;
let proxy: TlsProxy;
let launcher: Launcher;
let browser: Browser;
let page: Page;
/** Every address the pages asked for. */
const requested: string[] = [];

const button = (name: string) => page.getByRole('button', { name, exact: true });
const statusPanel = () => page.getByRole('region', { name: 'Trạng thái game' });
const header = () => page.getByRole('banner');
const dialog = () => page.getByRole('dialog');

async function viaProxy(method: string, path: string, options: { token?: string; headers?: Record<string, string>; body?: unknown } = {}) {
  const headers = { ...(options.token ? { Authorization: `Bearer ${options.token}` } : {}), ...options.headers };
  const answer = await httpsRequest(ca, method, `${proxy.origin}/api${path}`, { headers, body: options.body });
  if (answer.status !== 200 || answer.body.success !== true) {
    throw new Error(`${method} ${path}: ${answer.status} ${JSON.stringify(answer.body)}`);
  }
  return answer.body;
}

beforeAll(async () => {
  scratch = scratchFolder('tavrin-e2e-https-');
  ca = makeTestCa(join(scratch.path, 'tls'));
  const ports = { https: await freePort(), http: await freePort() };
  const origin = `https://127.0.0.1:${ports.https}`;
  portal = await startPortal(scratch.path, ['--trusted-proxy', '127.0.0.1', '--public-url', origin]);
  proxy = await startTlsProxy(
    join(scratch.path, 'nginx'),
    ca,
    { ...ports, portal: Number(new URL(portal.origin).port) },
    portal.dataDir,
  );
  launcher = await startLauncher(scratch.path, `${proxy.origin}/api`, { TAVRIN_EXTRA_CA_FILE: ca.caFile });
  const admin = String((await viaProxy('POST', '/admin/login', { body: ADMIN })).token);
  await viaProxy('PUT', '/admin/payment-settings', { token: admin, body: { payment_callback_secret: SEPAY_KEY } });

  browser = await openBrowser([`--ignore-certificate-errors-spki-list=${ca.spkiHash}`]);
  page = await browser.newPage();
  page.on('request', (request) => requested.push(request.url()));
  await page.goto(launcher.authUrl);
});

afterAll(async () => {
  await browser?.close();
  await launcher?.stop();
  await proxy?.stop();
  await portal?.stop();
  scratch?.remove();
});

describe('the portal behind nginx over https', () => {
  it('shows the news on "/"', async () => {
    await page.goto(`${launcher.origin}/`);
    await page.getByRole('heading', { level: 1, name: 'Thế giới võ hiệp theo cách của bạn.' }).waitFor();
    await page.locator('.news__list .news__row').first().waitFor();
    await snapshot(page, 'https-home');
  });

  it('installs the game in full and checks for updates on "/tai-game"', async () => {
    await page.goto(`${launcher.origin}/tai-game`);
    await page.getByRole('button', { name: /Nhập vai nhiều người chơi/ }).click();
    await statusPanel().getByText('Sẵn sàng cập nhật từ server').waitFor();
    await button('Tải Full').click();
    await statusPanel().getByText('Game đã được cài đặt').waitFor(LONG);
    expect(existsSync(join(launcher.dir, 'game.exe'))).toBe(true);
    await button('Kiểm tra cập nhật').click();
    await statusPanel().getByText(/^Có \d+ file cần cập nhật$/).first().waitFor(LONG);
    await snapshot(page, 'https-update-check');
    // The launcher fetched the game and the update list from nginx (its
    // API client says "Tavrin", its file downloads a browser's name).
    const launcherAgents = ['"Tavrin"', '"Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36"'];
    const fromLauncher = proxy
      .accessLog()
      .split('\n')
      .filter((line) => launcherAgents.some((agent) => line.endsWith(agent)))
      .join('\n');
    expect(fromLauncher).toMatch(/ "GET \/uploads\/client\/[^ ?]+\.zip[ ?]/);
    expect(fromLauncher).toMatch(/ "GET \/uploads\/update\/list\.pak[ ?]/);
  });

  it('signs a player in', async () => {
    await header().getByRole('button', { name: 'Đăng nhập', exact: true }).click();
    await dialog().getByLabel('Tài khoản').fill(PLAYER.account);
    await dialog().getByLabel('Mật khẩu').fill(PLAYER.password);
    await dialog().getByRole('button', { name: 'Đăng Nhập', exact: true }).click();
    await header().getByRole('link', { name: PLAYER.account, exact: true }).waitFor();
  });

  it('pays a bank top-up through a notification sent through the proxy', async () => {
    await page.goto(`${launcher.origin}/nap-tien`);
    await page.getByText('Tài khoản đăng nhập').waitFor();
    await page.getByRole('tab', { name: 'Ngân Hàng' }).click();
    await button('100.000').click();
    await button('Tạo Mã Chuyển Khoản').click();
    await page.getByRole('heading', { name: 'Đã Tạo Mã Chuyển Khoản' }).waitFor();
    const content = (await page.locator('.transfer-content__text').textContent())?.trim() ?? '';
    const account = (await page.locator('.order-row', { hasText: 'Số tài khoản' }).locator('.order-row__value').textContent()) ?? '';

    const reference = `FT${Date.now()}`;
    const notified = await viaProxy('POST', '/payment/sepay/callback', {
      headers: { Authorization: `Apikey ${SEPAY_KEY}` },
      body: {
        id: Date.now() % 1_000_000,
        gateway: 'Vietcombank',
        transactionDate: '2026-12-18 01:02:03',
        accountNumber: account.trim(),
        content: `MBVCB.${reference}.${content}.CT tu 0011223344 NGUYEN VAN A`,
        transferType: 'in',
        transferAmount: 100000,
        referenceCode: reference,
      },
    });
    expect(notified.outcome).toBe('credited');

    await button('Lịch Sử').click();
    const first = page.getByRole('region', { name: 'Lịch Sử Nạp Tiền' }).getByRole('listitem').first();
    await first.waitFor();
    expect(await first.textContent()).toContain('Thành công');
    await snapshot(page, 'https-topup-paid');
  });

  it('signs in to the console', async () => {
    await page.goto(`${launcher.origin}/adminManager/login`);
    await page.getByLabel('Tài khoản Admin').fill(ADMIN.username);
    await page.getByLabel('Mật khẩu', { exact: true }).fill(ADMIN.password);
    await page.getByRole('button', { name: 'Đăng Nhập', exact: true }).click();
    await page.getByRole('heading', { level: 2, name: 'Dashboard', exact: true }).waitFor();
  });

  it('never sent the pages to the portal past the proxy', () => {
    expect(requested.filter((url) => url.startsWith(portal.origin))).toEqual([]);
    expect(requested.some((url) => url.startsWith(`${proxy.origin}/`))).toBe(true);
  });
});
