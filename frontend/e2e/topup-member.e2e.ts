// The top-up and member pages against the reference portal, a bank order
// paid through a SePay notification, and what players ran into on the
// pages built before (double starts, the first sign-in click, 320 px, the
// status after a failure).
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';

import type { Page } from 'playwright-core';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';

import { adminToken, updateAppConfig } from './support/admin-api';
import { openBrowser, type Browser } from './support/browser';
import { artifactsDir } from './support/paths';
import { eventually } from './support/ports';
import { PLAYER, scratchFolder, startLauncher, startPortal, type Launcher, type Portal } from './support/processes';
import { serveSlowArchive } from './support/slow-archive';

const SEPAY_KEY = 'sepay-e2e-khoa-bi-mat';
const WIDTHS = [1440, 900, 390] as const;

let scratch: ReturnType<typeof scratchFolder>;
let portal: Portal;
let launcher: Launcher;
let browser: Browser;
let page: Page;
let playerToken = '';

async function apiJson(path: string, init: RequestInit & { token?: string } = {}) {
  const headers: Record<string, string> = { 'Content-Type': 'application/json' };
  if (init.token) headers.Authorization = `Bearer ${init.token}`;
  const response = await fetch(`${portal.api}${path}`, { ...init, headers: { ...headers, ...(init.headers as object) } });
  const body = (await response.json()) as Record<string, unknown>;
  if (!response.ok || body.success !== true) throw new Error(`${path}: ${response.status} ${JSON.stringify(body)}`);
  return body;
}

/** Saves the whole page at each width under test-results/e2e/. */
async function shootWidths(name: string) {
  mkdirSync(artifactsDir, { recursive: true });
  for (const width of WIDTHS) {
    await page.setViewportSize({ width, height: 900 });
    await page.waitForTimeout(150);
    await page.screenshot({ path: join(artifactsDir, `${name}-${width}.png`), fullPage: true });
  }
  await page.setViewportSize({ width: 1400, height: 900 });
}

const button = (name: string) => page.getByRole('button', { name, exact: true });
const toast = (text: string) => page.getByRole('status').filter({ hasText: text }).first();

async function openTopUp() {
  await page.goto(`${launcher.origin}/nap-tien`);
  await page.getByText('Tài khoản đăng nhập').waitFor();
}

async function openBankPanel() {
  await page.getByRole('tab', { name: 'Ngân Hàng' }).click();
}

async function historyRows() {
  await button('Lịch Sử').click();
  const list = page.getByRole('region', { name: 'Lịch Sử Nạp Tiền' }).getByRole('listitem');
  await list.first().waitFor();
  return list;
}

beforeAll(async () => {
  scratch = scratchFolder('tavrin-e2e-topup-');
  portal = await startPortal(scratch.path);
  launcher = await startLauncher(scratch.path, portal.api);
  browser = await openBrowser();
  page = await browser.newPage();
  await page.goto(launcher.authUrl);
  playerToken = String((await apiJson('/auth/login', { method: 'POST', body: JSON.stringify(PLAYER) })).token);
  // The operator gives SePay its key on the console's payment tab.
  const admin = await adminToken(portal.api);
  await apiJson('/admin/payment-settings', {
    method: 'PUT',
    token: admin,
    body: JSON.stringify({ payment_callback_secret: SEPAY_KEY }),
  });
});

afterAll(async () => {
  await browser?.close();
  await launcher?.stop();
  await portal?.stop();
  scratch?.remove();
});

describe('the top-up page', () => {
  beforeEach(async () => {
    await page.goto(`${launcher.origin}/tai-game`);
    await page.evaluate((token) => window.localStorage.setItem('token', token), playerToken);
  });

  it('sends a card, which the history lists as waiting', async () => {
    await openTopUp();
    const types = page.getByRole('group', { name: 'Loại thẻ' });
    await types.getByRole('button').first().click();
    await page.getByLabel('Số seri').fill(`1000${Date.now() % 1_000_000_000}`);
    await page.getByLabel('Mã thẻ (PIN)').fill('987654321012');
    await button('100.000').click();
    await shootWidths('topup-card');
    await button('Nạp Thẻ').click();
    await toast('Đã gửi thẻ, vui lòng chờ hệ thống xử lý').waitFor();
    expect(await page.getByLabel('Số seri').inputValue()).toBe('');

    const rows = await historyRows();
    const first = (await rows.first().textContent()) ?? '';
    expect(first).toContain('Thẻ cào');
    expect(first).toContain('Chờ duyệt');
    expect(first).toContain('100.000');
    await shootWidths('topup-history-card');
  });

  it('at 390 px shows each card type\'s name on at most two lines', async () => {
    await page.setViewportSize({ width: 390, height: 844 });
    try {
      await openTopUp();
      const types = page.getByRole('group', { name: 'Loại thẻ' }).getByRole('button');
      await types.first().waitFor();
      const lines = await types.evaluateAll((buttons) =>
        buttons.map((button) => {
          const range = document.createRange();
          range.selectNodeContents(button);
          return [button.textContent, new Set([...range.getClientRects()].map((rect) => Math.round(rect.top))).size];
        }),
      );
      expect(lines.filter(([, count]) => Number(count) > 2)).toEqual([]);
    } finally {
      await page.setViewportSize({ width: 1400, height: 900 });
    }
  });

  it('keeps a twenty-letter account name inside the account line at 390 px', async () => {
    const account = 'W'.repeat(20);
    const password = 'matkhau-dai-1';
    await apiJson('/auth/register', {
      method: 'POST',
      body: JSON.stringify({ account, password, email: 'w20@vidu.vn', phone: '0901234599' }),
    });
    const token = String((await apiJson('/auth/login', { method: 'POST', body: JSON.stringify({ account, password }) })).token);
    await page.evaluate((held) => window.localStorage.setItem('token', held), token);
    await page.setViewportSize({ width: 390, height: 844 });
    try {
      await openTopUp();
      const line = page.getByText('Tài khoản đăng nhập').locator('xpath=../..');
      const name = line.getByText(account, { exact: true });
      await name.waitFor();
      const [lineBox, nameBox] = [await line.boundingBox(), await name.boundingBox()];
      expect(nameBox!.x + nameBox!.width).toBeLessThanOrEqual(lineBox!.x + lineBox!.width - 8);
      expect(await line.locator('svg').evaluate((icon) => icon.getBoundingClientRect().width)).toBeGreaterThan(10);
    } finally {
      await page.setViewportSize({ width: 1400, height: 900 });
    }
  });

  it('creates a bank order, restores it after a reload, and shows it paid after SePay\'s notification', async () => {
    await openTopUp();
    await openBankPanel();
    await button('100.000').click();
    await page.getByText('Sẽ nhận').waitFor();
    await shootWidths('topup-bank-form');
    await button('Tạo Mã Chuyển Khoản').click();
    await page.getByRole('heading', { name: 'Đã Tạo Mã Chuyển Khoản' }).waitFor();
    await toast('Tạo mã chuyển khoản thành công').waitFor();
    const content = (await page.locator('.transfer-content__text').textContent())?.trim() ?? '';
    expect(content).toMatch(/^TAVRIN[A-Z0-9]{8}$/);
    expect(await page.getByRole('timer').textContent()).toMatch(/^Còn lại: \d+:\d\d$/);
    await shootWidths('topup-bank-order');

    await page.reload();
    await page.getByText('Tài khoản đăng nhập').waitFor();
    await openBankPanel();
    await page.getByRole('heading', { name: 'Đã Tạo Mã Chuyển Khoản' }).waitFor();
    expect((await page.locator('.transfer-content__text').textContent())?.trim()).toBe(content);
    const account = (await page.locator('.order-row', { hasText: 'Số tài khoản' }).locator('.order-row__value').textContent()) ?? '';

    // SePay's notification of an incoming transfer, as its webhook sends it.
    const reference = `FT${Date.now()}`;
    const notified = await fetch(`${portal.api}/payment/sepay/callback`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', Authorization: `Apikey ${SEPAY_KEY}` },
      body: JSON.stringify({
        id: Date.now() % 1_000_000,
        gateway: 'Ngân hàng Thử Nghiệm',
        transactionDate: '2026-12-15 09:01:02',
        accountNumber: account.trim(),
        code: null,
        content: `MBVCB.${reference}.${content}.CT tu 0011223344 NGUYEN VAN A`,
        transferType: 'in',
        transferAmount: 100000,
        accumulated: 1_100_000,
        subAccount: null,
        referenceCode: reference,
        description: `BankAPINotify ${content}`,
      }),
    });
    expect(notified.status).toBe(200);
    expect(await notified.json()).toMatchObject({ success: true, outcome: 'credited' });

    const rows = await historyRows();
    const first = (await rows.first().textContent()) ?? '';
    expect(first).toContain('Ngân hàng');
    expect(first).toContain('Thành công');
    expect(first).toContain('100.000');
    await shootWidths('topup-history-paid');
  });

  it('cancels a bank order, which is not restored afterwards', async () => {
    await openTopUp();
    await openBankPanel();
    await button('Tạo Mã Chuyển Khoản').click();
    await page.getByRole('heading', { name: 'Đã Tạo Mã Chuyển Khoản' }).waitFor();
    await button('Hủy đơn nạp tiền').click();
    await toast('Đã hủy mã chuyển khoản').waitFor();
    await button('Tạo Mã Chuyển Khoản').waitFor();

    await page.reload();
    await page.getByText('Tài khoản đăng nhập').waitFor();
    await openBankPanel();
    await button('Tạo Mã Chuyển Khoản').waitFor();
    await page.waitForTimeout(500);
    expect(await page.getByRole('heading', { name: 'Đã Tạo Mã Chuyển Khoản' }).count()).toBe(0);
    const first = (await (await historyRows()).first().textContent()) ?? '';
    expect(first).toContain('Thất bại');
  });
});

describe('the member page', () => {
  it('asks a signed-out player to sign in', async () => {
    await page.goto(`${launcher.origin}/tai-game`);
    await page.evaluate(() => window.localStorage.clear());
    await page.goto(`${launcher.origin}/member`);
    await page.getByRole('heading', { name: 'Yêu cầu đăng nhập' }).waitFor();
    await shootWidths('member-signed-out');
    await button('Đăng nhập ngay').click();
    await page.getByRole('dialog').getByRole('heading', { name: 'Đăng nhập' }).waitFor();
  });

  it('saves an e-mail and shows the reloaded value', async () => {
    await page.goto(`${launcher.origin}/tai-game`);
    await page.evaluate((token) => window.localStorage.setItem('token', token), playerToken);
    await page.goto(`${launcher.origin}/member`);
    await page.getByRole('heading', { level: 1, name: PLAYER.account }).waitFor();
    const mail = `hiep.${Date.now() % 100000}@vidu.vn`;
    await page.getByLabel('Email', { exact: true }).fill(mail);
    await button('Lưu thay đổi').click();
    await toast('Cập nhật thành công').waitFor();
    await page.locator('.member-tile', { hasText: 'Email' }).getByText(mail).waitFor();

    await page.reload();
    await page.getByRole('heading', { level: 1, name: PLAYER.account }).waitFor();
    expect(await page.getByLabel('Email', { exact: true }).inputValue()).toBe(mail);
    await shootWidths('member');
  });
});

describe('the pages built before', () => {
  const statusPanel = () => page.getByRole('region', { name: 'Trạng thái game' });

  async function openLauncherView() {
    await page.goto(`${launcher.origin}/tai-game`);
    await page.getByRole('button', { name: /Nhập vai nhiều người chơi/ }).click();
    await statusPanel().getByText('Chưa thấy file game trong thư mục hiện tại').waitFor();
  }

  it('a fast double click on "Tải Full" starts one download, shown as two steady bars', async () => {
    const slow = await serveSlowArchive();
    const restore = await updateAppConfig(portal.api, { gameDownloadUrl: slow.url });
    try {
      await openLauncherView();
      // Both clicks land before the page can re-render.
      await page.evaluate(() => {
        const full = [...document.querySelectorAll('button')].find((b) => b.textContent?.trim() === 'Tải Full');
        full?.click();
        full?.click();
      });
      await statusPanel().getByText(/^Đang tải: /).waitFor({ timeout: 120_000 });
      const overall = statusPanel().getByRole('progressbar', { name: 'Tiến độ' });
      const file = statusPanel().getByRole('progressbar', { name: 'Tệp hiện tại' });
      const seen: number[] = [];
      for (let i = 0; i < 8; i++) {
        seen.push(Number(await overall.getAttribute('aria-valuenow')));
        await page.waitForTimeout(200);
      }
      expect(await file.isVisible()).toBe(true);
      expect(seen).toEqual([...seen].sort((a, b) => a - b));
      await page.screenshot({ path: join(artifactsDir, 'game-two-bars.png') });
      await page.waitForTimeout(1500);
      expect(slow.stats().started).toBe(1);

      await button('Dừng').first().click();
      await statusPanel().getByText('Đã dừng cập nhật').waitFor();
      await eventually('the download to be abandoned', () => slow.stats().abandoned >= 1);
    } finally {
      await updateAppConfig(portal.api, restore);
      await slow.close();
    }
  });

  it('after a failed download the summary shows the failure, not "Sẵn sàng"', async () => {
    const restore = await updateAppConfig(portal.api, { gameDownloadUrl: `${portal.origin}/uploads/khong-co.zip` });
    try {
      await openLauncherView();
      await button('Tải Full').click();
      const error = statusPanel().getByRole('alert');
      await error.waitFor({ timeout: 60_000 });
      expect(await error.textContent()).toContain('404');
      expect(await statusPanel().getByText('Sẵn sàng', { exact: true }).count()).toBe(0);
      expect(await statusPanel().getByText('Đang tải game từ máy chủ...').count()).toBe(0);
      await statusPanel().getByText('Bấm Vào Game để bắt đầu autoupdate.').waitFor();
      await page.screenshot({ path: join(artifactsDir, 'game-after-failure.png') });
    } finally {
      await updateAppConfig(portal.api, restore);
    }
  });

  it('the first click on "Đăng nhập", the moment it appears, opens the dialog', async () => {
    const fresh = await browser.newPage();
    try {
      await fresh.goto(`${launcher.origin}/tai-game`);
      await fresh.evaluate(() => window.localStorage.clear());
      // Clicks the header's button in the same task that inserts it, before
      // any effect of that render has run.
      await fresh.addInitScript(() => {
        const observer = new MutationObserver(() => {
          const signIn = document.querySelector<HTMLButtonElement>('.site-header__account button');
          if (signIn && signIn.textContent?.trim() === 'Đăng nhập') {
            observer.disconnect();
            signIn.click();
          }
        });
        observer.observe(document, { childList: true, subtree: true });
      });
      await fresh.goto(`${launcher.origin}/nap-tien`);
      await fresh.getByRole('dialog').getByRole('heading', { name: 'Đăng nhập' }).waitFor({ timeout: 10_000 });
    } finally {
      await fresh.close();
    }
  });

  it.each(['/', '/nap-tien', '/member'])('at 320 px %s keeps header and footer on one line each', async (path) => {
    await page.goto(`${launcher.origin}/tai-game`);
    await page.evaluate(() => window.localStorage.clear());
    await page.setViewportSize({ width: 320, height: 640 });
    try {
      await page.goto(`${launcher.origin}${path}`);
      await page.getByRole('banner').getByRole('button', { name: 'Đăng nhập', exact: true }).waitFor();
      const layout = await page.evaluate(() => {
        // Lines a text takes: one client rectangle per line box.
        const lines = (element: Element) => {
          const range = document.createRange();
          range.selectNodeContents(element);
          return new Set([...range.getClientRects()].map((rect) => Math.round(rect.top))).size;
        };
        const header = document.querySelector('header.site-header')!;
        const labelled = [
          ...header.querySelectorAll('.site-header__account button, .site-header__mobile a, .site-header__name'),
          ...document.querySelectorAll('footer .site-footer__copy, footer .site-footer__tag'),
        ];
        return {
          overflow: document.documentElement.scrollWidth - window.innerWidth,
          wrapped: labelled.filter((element) => lines(element) > 1).map((element) => element.textContent),
        };
      });
      expect(layout).toEqual({ overflow: 0, wrapped: [] });
      await page.screenshot({ path: join(artifactsDir, `narrow-320${path.replace(/\//g, '-') || '-home'}.png`), fullPage: true });
    } finally {
      await page.setViewportSize({ width: 1400, height: 900 });
    }
  });
});
