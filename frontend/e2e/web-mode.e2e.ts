// The pages opened from a plain static web server: no launcher behind them,
// so the game page shows only the card and the web notice.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { snapshot } from './support/browser';
import { distDir } from './support/paths';
import type { Portal } from './support/processes';
import { serveStatic, type StaticSite } from './support/static-server';
import { startWorld, type World } from './support/world';

let world: World;
let portal: Portal;
let site: StaticSite;
let page: Page;

beforeAll(async () => {
  site = await serveStatic(distDir);
  world = await startWorld('tavrin-e2e-web-', {
    launcher: false,
    // The API base a page remembers from an earlier visit.
    beforePage: ({ browser, portal }) =>
      browser.context.addInitScript((api) => window.localStorage.setItem('qv_api_base_url', api), portal.api),
  });
  ({ portal, page } = world);
});

afterAll(async () => {
  await world?.stop();
  await site?.close();
});

describe('web mode', () => {
  it('shows the game card and the web notice, with no launcher controls', async () => {
    const appConfig = page.waitForResponse((response) => response.url() === `${portal.api}/app-config`);
    await page.goto(`${site.origin}/tai-game`);
    expect((await appConfig).ok()).toBe(true);
    await page.getByRole('heading', { level: 1, name: 'Danh sách Games' }).waitFor();
    await snapshot(page, 'web-game-list');

    await page.getByRole('button', { name: /Nhập vai nhiều người chơi/ }).click();
    await page.getByText('Chế độ Web Dev').waitFor();
    expect(await page.getByRole('heading', { name: 'Launcher Options' }).count()).toBe(0);
    expect(await page.getByRole('button', { name: 'Vào Game' }).count()).toBe(0);
    expect(await page.getByRole('region', { name: 'Trạng thái game' }).count()).toBe(0);
    await snapshot(page, 'web-mode');
  });

  it('reads the site settings from the portal', async () => {
    await page.goto(`${site.origin}/`);
    await page.getByRole('contentinfo').getByText(/Bản demo của cổng Tavrin|Nơi hành trình mới bắt đầu/).waitFor();
    expect(await page.title()).toBe('Tavrin');
  });

  it('shows the stand-alone not-found page for an unknown path', async () => {
    await page.goto(`${site.origin}/khong-co-trang-nay`);
    await page.getByRole('heading', { level: 2, name: 'Trang không tồn tại' }).waitFor();
    expect(await page.getByRole('banner').count()).toBe(0);
    await snapshot(page, 'not-found');
  });

  it('shows a page whose code does not arrive as an error with a way on, within 390 px', async () => {
    const chunk = '**/assets/TopUpPage*';
    await page.setViewportSize({ width: 390, height: 844 });
    try {
      await page.goto(`${site.origin}/`);
      await page.route(chunk, (route) => route.abort());
      await page.getByRole('banner').getByRole('link', { name: /Nạp tiền/ }).first().click();
      await page.getByRole('alert').getByRole('heading', { name: 'Unexpected Application Error!' }).waitFor();
      expect(await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth)).toBe(0);
      const home = page.getByRole('link', { name: 'Về trang chủ' });
      expect(await page.getByRole('button', { name: 'Tải lại trang' }).isVisible()).toBe(true);
      expect(await home.isVisible()).toBe(true);
      await snapshot(page, 'route-error-390');

      await page.unroute(chunk);
      await home.click();
      await page.getByRole('banner').getByRole('link', { name: /Nạp tiền/ }).first().click();
      await page.getByRole('heading', { name: 'NẠP TIỀN' }).waitFor();
    } finally {
      await page.unroute(chunk);
      await page.setViewportSize({ width: 1400, height: 900 });
    }
  });
});
