// The home page and the news pages against the launcher and the reference
// portal: banners and posts written through the console API, the schools'
// carousel, the feed, articles opened from it, and a hostile post body.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';

import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { adminToken } from './support/admin-api';
import { openBrowser, type Browser } from './support/browser';
import { artifactsDir } from './support/paths';
import { scratchFolder, startLauncher, startPortal, type Launcher, type Portal } from './support/processes';

let scratch: ReturnType<typeof scratchFolder>;
let portal: Portal;
let launcher: Launcher;
let browser: Browser;
let page: Page;
let console_: (method: string, path: string, body?: unknown) => Promise<Record<string, unknown>>;

const WIDTHS = [1440, 900, 390] as const;

/** Full-page screenshots of what the page shows at each width, under test-results/e2e/. */
async function shootAtWidths(name: string, settle: () => Promise<void>) {
  mkdirSync(artifactsDir, { recursive: true });
  for (const width of WIDTHS) {
    await page.setViewportSize({ width, height: 900 });
    await settle();
    await page.screenshot({ path: join(artifactsDir, `${name}-${width}.png`), fullPage: true });
  }
  await page.setViewportSize({ width: 1400, height: 900 });
}

const HOSTILE_BODY = [
  '<p>Đoạn mở đầu vô hại.</p>',
  '<script>window.__pwned = "script"</script>',
  '<img src="/khong-co-anh.png" onerror="window.__pwned = \'onerror\'">',
  '<p><a href="javascript:window.__pwned=\'link\'">bấm vào đây</a></p>',
  '<iframe src="javascript:parent.__pwned=\'iframe\'"></iframe>',
  '<svg><script>window.__pwned = "svg"</script><circle r="4"></circle></svg>',
  '<p onmouseover="window.__pwned = \'hover\'">Di chuột qua đây.</p>',
  '<div style="position:fixed;inset:0;background:red">che trang</div>',
].join('');

const post = { hot: 0, hostile: 0 };

beforeAll(async () => {
  scratch = scratchFolder('tavrin-e2e-home-');
  portal = await startPortal(scratch.path);
  launcher = await startLauncher(scratch.path, portal.api);
  const token = await adminToken(portal.api);
  console_ = async (method, path, body) => {
    const answer = await fetch(`${portal.api}${path}`, {
      method,
      headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token}` },
      ...(body === undefined ? {} : { body: JSON.stringify(body) }),
    });
    const json = (await answer.json()) as Record<string, unknown>;
    if (!answer.ok || json.success !== true) throw new Error(`${method} ${path}: ${answer.status} ${JSON.stringify(json)}`);
    return json;
  };

  // Two banners of the test's own in place of the demo ones.
  const { list } = (await console_('GET', '/admin/news-banners')) as { list: Array<{ ID: number }> };
  for (const banner of list) await console_('DELETE', `/admin/news-banners/${banner.ID}`);
  await console_('POST', '/admin/news-banners', {
    Title: 'Đại hội Lưu Vân mùa Thu',
    Image: '/uploads/demo/banner-loi-dai-tu-cam.svg',
    Link: '/tin-tuc/bai-viet?slug=khai-hoi-thien-kiem',
    SortOrder: 1,
  });
  await console_('POST', '/admin/news-banners', { Title: 'Máy chủ Bạch Vân', Image: '/uploads/demo/banner-hoi-hoa-dang.svg', Link: '#', SortOrder: 2 });

  const hot = (await console_('POST', '/admin/news-posts', {
    Title: 'Khai hội Thiên Kiếm',
    Slug: 'khai-hoi-thien-kiem',
    Category: 'su-kien',
    Image: '/uploads/demo/loi-dai-tu-cam-mua-xuan.svg',
    Content: '<h2>Lịch thi đấu</h2><p><strong>Vòng loại</strong> mở lúc <span style="color: rgb(220, 38, 38);">20 giờ</span>.</p><p><img src="/uploads/demo/hoi-hoa-dang-ben-bo-lac-thuy.svg" alt=""></p>',
    IsHot: true,
  })) as { post: { ID: number } };
  post.hot = hot.post.ID;
  const hostile = (await console_('POST', '/admin/news-posts', {
    Title: 'Bài thử nội dung lạ',
    Slug: 'bai-thu-noi-dung-la',
    Category: 'cong-dong',
    Content: HOSTILE_BODY,
    IsHot: true,
  })) as { post: { ID: number } };
  post.hostile = hostile.post.ID;

  browser = await openBrowser();
  page = await browser.newPage();
  await page.goto(launcher.authUrl);
});

afterAll(async () => {
  await browser?.close();
  await launcher?.stop();
  await portal?.stop();
  scratch?.remove();
});

const feedRows = () => page.locator('.news__list .news__row');
const heroTitle = () => page.getByRole('heading', { level: 1, name: 'Thế giới võ hiệp theo cách của bạn.' });

async function openHome() {
  await page.goto(`${launcher.origin}/`);
  await heroTitle().waitFor();
  await feedRows().first().waitFor();
}

describe('the home page', () => {
  it('shows the banners and posts written in the console, newest hot posts first', async () => {
    await openHome();
    const feature = page.locator('.feature');
    await feature.getByRole('heading', { name: 'Đại hội Lưu Vân mùa Thu' }).waitFor();
    expect(await feature.getByText('01 / 02').count()).toBe(1);
    const bannerLink = feature.getByRole('link', { name: 'Đại hội Lưu Vân mùa Thu' });
    expect(await bannerLink.getAttribute('target')).toBe('_blank');
    // The uploaded banner image comes from the portal's origin.
    const bannerImage = bannerLink.locator('img');
    expect(await bannerImage.getAttribute('src')).toBe(`${portal.origin}/uploads/demo/banner-loi-dai-tu-cam.svg`);
    await expect.poll(() => bannerImage.evaluate((img: HTMLImageElement) => img.naturalWidth)).toBeGreaterThan(0);

    await feature.getByRole('button', { name: 'Tin nổi bật sau' }).click();
    await feature.getByRole('heading', { name: 'Máy chủ Bạch Vân' }).waitFor();

    const titles = await feedRows().locator('.news__row-title').allTextContents();
    expect(titles.slice(0, 2)).toEqual(['HOTBài thử nội dung lạ', 'HOTKhai hội Thiên Kiếm']);
    expect(titles).toHaveLength(7);
    expect(await page.getByText('07 tin').count()).toBe(1);

    await page.getByRole('tab', { name: 'Sự kiện' }).click();
    await expect.poll(() => feedRows().locator('.news__cat').allTextContents()).toEqual(['Sự kiện', 'Sự kiện', 'Sự kiện']);
    expect(await page.getByRole('link', { name: 'Xem tất cả' }).getAttribute('href')).toBe('/tin-tuc/su-kien');

    await page.getByRole('tab', { name: 'Tất cả' }).click();
    await page.getByRole('searchbox', { name: 'Tìm tin tức' }).fill('thiên KIẾM');
    await expect.poll(() => feedRows().count()).toBe(1);
    await page.getByRole('button', { name: 'Tìm' }).click();
    await page.waitForURL(`${launcher.origin}/tim-kiem?q=thi%C3%AAn%20KI%E1%BA%BEM`);
  });

  it('moves through the schools with their own artwork, and shows their skills', async () => {
    await openHome();
    const art = () => page.locator('.hero__art img').last();
    const loaded = () => art().evaluate((img: HTMLImageElement) => img.complete && img.naturalWidth > 0);
    await expect.poll(loaded).toBe(true);
    expect(await art().evaluate((img: HTMLImageElement) => img.currentSrc)).toMatch(/\/images\/schools\/thiet-vu(-960)?\.webp$/);

    await page.getByRole('button', { name: 'Môn phái trước' }).click();
    await page.getByRole('button', { name: 'Cổ Nham Bảo', pressed: true }).waitFor();
    expect(await page.getByLabel('Vị trí').textContent()).toBe('10 / 10');
    await expect.poll(loaded).toBe(true);
    await page.waitForTimeout(450);
    await page.getByRole('button', { name: 'Môn phái sau' }).click();
    await page.getByRole('button', { name: 'Thiết Vũ Môn', pressed: true }).waitFor();

    await page.getByRole('button', { name: 'Xem chiêu thức' }).click();
    const preview = page.getByRole('img', { name: 'Skill Preview' });
    await expect.poll(() => preview.evaluate((img: HTMLImageElement) => img.naturalWidth)).toBe(1200);
    await page.screenshot({ path: join(artifactsDir, 'home-skills.png') });
    await page.getByRole('button', { name: 'Đóng' }).click();
    expect(await page.getByRole('dialog').count()).toBe(0);

    // Narrow screens get the portrait artwork and no counter.
    await page.setViewportSize({ width: 390, height: 844 });
    await expect.poll(() => art().evaluate((img: HTMLImageElement) => img.currentSrc)).toMatch(/thiet-vu-mb\.webp$/);
    expect(await page.getByLabel('Vị trí').isVisible()).toBe(false);
    await page.setViewportSize({ width: 1400, height: 900 });
  });

  it('looks right at 1440, 900 and 390 px', async () => {
    await openHome();
    await shootAtWidths('home', async () => {
      await page.locator('.hero__art img').last().evaluate((img: HTMLImageElement) => img.decode().catch(() => undefined));
      await page.waitForTimeout(300);
    });
  });
});

describe('the news pages', () => {
  it('open an article from the home feed by slug, and the same article by id', async () => {
    await openHome();
    await feedRows().filter({ hasText: 'Khai hội Thiên Kiếm' }).click();
    await page.waitForURL(`${launcher.origin}/tin-tuc/bai-viet?slug=khai-hoi-thien-kiem`);
    await page.getByRole('heading', { level: 1, name: 'Khai hội Thiên Kiếm' }).waitFor();
    const body = page.locator('.article__body');
    expect(await body.getByRole('heading', { level: 2, name: 'Lịch thi đấu' }).count()).toBe(1);
    expect(await body.locator('span[style]').getAttribute('style')).toBe('color: rgb(220, 38, 38);');
    const image = body.locator('img');
    expect(await image.getAttribute('src')).toBe(`${portal.origin}/uploads/demo/hoi-hoa-dang-ben-bo-lac-thuy.svg`);
    await expect.poll(() => image.evaluate((img: HTMLImageElement) => img.naturalWidth)).toBeGreaterThan(0);
    expect(await page.locator('.article__meta').textContent()).toContain('Sự kiện');
    await shootAtWidths('article', () => page.waitForTimeout(200));

    await page.goto(`${launcher.origin}/tin-tuc/bai-viet?id=${post.hot}`);
    await page.getByRole('heading', { level: 1, name: 'Khai hội Thiên Kiếm' }).waitFor();
    const crumb = page.getByRole('navigation', { name: 'Đường dẫn' }).getByRole('link', { name: 'Khai hội Thiên Kiếm' });
    expect(await crumb.getAttribute('href')).toBe(`/tin-tuc/bai-viet?id=${post.hot}`);

    await page.getByRole('link', { name: 'Quay lại trang chủ' }).click();
    await heroTitle().waitFor();
  });

  it('show a hostile post body inert', async () => {
    const dialogs: string[] = [];
    page.on('dialog', (dialog) => {
      dialogs.push(dialog.message());
      void dialog.dismiss();
    });
    await openHome();
    await feedRows().filter({ hasText: 'Bài thử nội dung lạ' }).click();
    await page.getByRole('heading', { level: 1, name: 'Bài thử nội dung lạ' }).waitFor();
    const body = page.locator('.article__body');
    await body.getByText('Đoạn mở đầu vô hại.').waitFor();
    expect(await body.locator('script, iframe, svg, [onerror], [onmouseover]').count()).toBe(0);
    const link = body.getByText('bấm vào đây');
    expect(await link.getAttribute('href')).toBeNull();
    await link.click();
    await body.getByText('Di chuột qua đây.').hover();
    // The would-be overlay stays in the flow of the article.
    expect(await body.getByText('che trang').evaluate((element) => getComputedStyle(element).position)).toBe('static');
    await page.waitForTimeout(500);
    expect(await page.evaluate(() => (window as unknown as { __pwned?: string }).__pwned)).toBeUndefined();
    expect(dialogs).toEqual([]);
    await page.screenshot({ path: join(artifactsDir, 'article-hostile.png'), fullPage: true });
  });

  it('send a bare category home, ask for nothing on "/tin-tuc", and report a missing article', async () => {
    await page.goto(`${launcher.origin}/tin-tuc/su-kien`);
    await page.waitForURL(`${launcher.origin}/`);
    await heroTitle().waitFor();

    const detailRequests: string[] = [];
    const onRequest = (request: { url(): string }) => {
      if (request.url().includes('/news/detail')) detailRequests.push(request.url());
    };
    page.on('request', onRequest);
    await page.goto(`${launcher.origin}/tin-tuc`);
    await page.getByRole('heading', { name: 'Nội dung đang được cập nhật' }).waitFor();
    await shootAtWidths('news-empty', () => page.waitForTimeout(100));
    expect(detailRequests).toEqual([]);
    page.off('request', onRequest);

    await page.goto(`${launcher.origin}/tin-tuc/bai-viet?slug=khong-ton-tai`);
    const alert = page.getByRole('alert');
    await alert.getByRole('heading', { name: 'Không thể tải bài viết' }).waitFor();
    expect(await alert.textContent()).toContain('Không tìm thấy bài viết');
    await page.screenshot({ path: join(artifactsDir, 'article-missing.png') });
    await alert.getByRole('button', { name: 'Thử lại' }).click();
    await alert.getByRole('heading', { name: 'Không thể tải bài viết' }).waitFor();
  });
});
