// The console's content pages against a real portal: a post written in the
// editor (tool bar, colour, link, code and a pasted screenshot) read by a
// player, a banner on the home page, files, the log, the website settings
// and a card type offered on the top-up page.
import type { Locator, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { openBrowser, snapshot, type Browser } from './support/browser';
import { ADMIN, scratchFolder, startLauncher, startPortal, type Launcher, type Portal } from './support/processes';

let scratch: ReturnType<typeof scratchFolder>;
let portal: Portal;
let launcher: Launcher;
let browser: Browser;
let page: Page;

const dialog = () => page.getByRole('dialog');

async function openConsole(route: string, title: string) {
  await page.goto(`${launcher.origin}${route}`);
  await page.getByRole('heading', { level: 2, name: title, exact: true }).waitFor();
}

/** Answers the next browser prompt or confirmation with `answer`. */
function answerNextDialog(answer?: string) {
  page.once('dialog', (shown) => void shown.accept(answer));
}

/** The formatting a rich-text block holds, in a form to compare. */
function richTextSummary(block: Locator) {
  return block.evaluate((root) => {
    const all = (selector: string) => [...root.querySelectorAll<HTMLElement>(selector)];
    return {
      red: all('[style*="color"]')
        .filter((el) => /(^|;|\s)color:\s*rgb\(220, 38, 38\)/.test(el.getAttribute('style') ?? ''))
        .map((el) => el.textContent),
      centred: all('[style*="text-align: center"]').map((el) => el.textContent),
      listItems: all('ul > li').map((el) => el.textContent),
      links: all('a[href]').map((el) => [el.textContent, el.getAttribute('href')]),
      code: all('code').map((el) => el.outerHTML),
      images: all('img').map((el) => [el.getAttribute('src'), el.getAttribute('style')]),
    };
  });
}

async function selectBackwards(count: number) {
  for (let i = 0; i < count; i++) await page.keyboard.press('Shift+ArrowLeft');
}

beforeAll(async () => {
  scratch = scratchFolder('tavrin-e2e-console-content-');
  portal = await startPortal(scratch.path);
  launcher = await startLauncher(scratch.path, portal.api);
  browser = await openBrowser();
  await browser.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: launcher.origin });
  page = await browser.newPage();
  await page.goto(launcher.authUrl);
  await page.goto(`${launcher.origin}/adminManager/login`);
  await page.getByLabel('Tài khoản Admin').fill(ADMIN.username);
  await page.getByLabel('Mật khẩu', { exact: true }).fill(ADMIN.password);
  await page.getByRole('button', { name: 'Đăng Nhập', exact: true }).click();
  await page.getByRole('heading', { level: 2, name: 'Dashboard', exact: true }).waitFor();
});

afterAll(async () => {
  await browser?.close();
  await launcher?.stop();
  await portal?.stop();
  scratch?.remove();
});

describe('the console content pages', () => {
  it('shows the dashboard figures', async () => {
    await openConsole('/adminManager', 'Dashboard');
    await page.getByText('Tổng Users').waitFor();
    await page.getByText('Giao dịch gần đây').waitFor();
    await snapshot(page, 'console-dashboard');
  });

  it('writes a hot post with the tool bar and a pasted screenshot, and a player reads it from the home feed', async () => {
    await openConsole('/adminManager/news-posts', 'Quản lý Bài viết');
    await page.getByRole('button', { name: 'Viết bài' }).click();
    await dialog().getByRole('heading', { name: 'Viết bài mới' }).waitFor();
    await dialog().getByLabel('Tiêu đề', { exact: true }).fill('Khai mở máy chủ Thiên Sơn');
    await dialog().getByLabel('Mô tả ngắn').fill('Máy chủ mới mở cửa.');

    const area = dialog().getByRole('textbox', { name: 'Soạn nội dung bài viết...' });
    await area.click();
    await page.keyboard.type('Máy chủ mới');
    await selectBackwards('Máy chủ mới'.length);
    await dialog().getByRole('button', { name: 'Màu chữ' }).click();
    await dialog().getByRole('button', { name: 'Đỏ', exact: true }).click();
    await dialog().getByRole('button', { name: 'Căn giữa' }).click();
    await page.keyboard.press('End');
    await page.keyboard.press('Enter');
    await dialog().getByRole('button', { name: 'Căn trái' }).click();
    await dialog().getByRole('button', { name: 'Danh sách', exact: true }).click();
    await page.keyboard.type('Quà tân thủ');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Enter');
    await page.keyboard.type('Xem trang chủ');
    await selectBackwards('trang chủ'.length);
    answerNextDialog('https://tavrin.example/');
    await dialog().getByRole('button', { name: 'Chèn link' }).click();
    await page.keyboard.press('End');
    await page.keyboard.type(' mã ');
    answerNextDialog('<giftcode>');
    await dialog().getByRole('button', { name: 'Code', exact: true }).click();

    // A real paste: a PNG put on the system clipboard, then Ctrl+V.
    await page.evaluate(async () => {
      const canvas = document.createElement('canvas');
      canvas.width = 24;
      canvas.height = 16;
      const context = canvas.getContext('2d')!;
      context.fillStyle = '#e0a526';
      context.fillRect(0, 0, 24, 16);
      const png = await new Promise<Blob>((resolve) => canvas.toBlob((blob) => resolve(blob!), 'image/png'));
      await navigator.clipboard.write([new ClipboardItem({ 'image/png': png })]);
    });
    const uploaded = page.waitForResponse((r) => r.url() === `${portal.api}/admin/news-post-images`);
    await area.press('Control+V');
    expect((await uploaded).ok()).toBe(true);
    const pasted = area.locator('img');
    await pasted.waitFor();
    const pastedSrc = (await pasted.getAttribute('src')) ?? '';
    expect(pastedSrc.startsWith(`${portal.origin}/uploads/`)).toBe(true);
    await dialog().getByText('Rich text editor · Hỗ trợ: Bold, Italic, Color, Align, List, Image, Link, Code').waitFor();

    const written = await richTextSummary(area);
    // The colour carries on into what is typed after it, as in any editor.
    expect(written.red[0]).toBe('Máy chủ mới');
    expect({ ...written, red: [] }).toEqual({
      red: [],
      centred: ['Máy chủ mới'],
      listItems: ['Quà tân thủ'],
      links: [['trang chủ', 'https://tavrin.example/']],
      code: ['<code style="background:#f3f4f6;padding:2px 4px;border-radius:3px;">&lt;giftcode&gt;</code>'],
      images: [[pastedSrc, 'max-width:100%;height:auto;']],
    });
    await dialog().getByLabel('Tin HOT').check();
    await snapshot(page, 'console-post-dialog');
    await dialog().getByRole('button', { name: 'Đăng bài' }).click();
    await page.getByText('Lưu thành công').waitFor();
    const row = page.getByRole('row', { name: /Khai mở máy chủ Thiên Sơn/ });
    await row.getByText('HOT').waitFor();
    await snapshot(page, 'console-posts');

    // The player's side: the home feed, then the article.
    await page.goto(`${launcher.origin}/`);
    await page.getByRole('link', { name: /Khai mở máy chủ Thiên Sơn/ }).click();
    await page.getByRole('heading', { level: 1, name: 'Khai mở máy chủ Thiên Sơn' }).waitFor();
    const body = page.locator('img[src^="' + pastedSrc + '"]');
    await body.waitFor();
    expect(await body.evaluate((img: HTMLImageElement) => img.complete && img.naturalWidth)).toBe(24);
    // What the editor made is what the player sees, after the page's sanitiser.
    const article = page.locator('.article__body');
    expect(await richTextSummary(article)).toEqual(written);
    await snapshot(page, 'player-article-from-console');
  });

  it('creates a banner that the home page shows', async () => {
    await openConsole('/adminManager/news-banners', 'Quản lý Banner');
    await page.getByRole('button', { name: 'Thêm', exact: true }).click();
    await dialog().getByLabel('Tiêu đề', { exact: true }).fill('Đua top mùa đông');
    await dialog().getByLabel('URL hình ảnh').fill('/images/bg.jpg');
    await dialog().getByLabel('Link khi click').fill('https://tavrin.example/dua-top');
    await dialog().getByLabel('Thứ tự').fill('-5');
    await dialog().getByRole('button', { name: 'Lưu', exact: true }).click();
    await page.getByText('Lưu thành công').first().waitFor();
    await page.getByRole('cell', { name: 'Đua top mùa đông' }).waitFor();
    await snapshot(page, 'console-banners');

    await page.goto(`${launcher.origin}/`);
    await page.getByRole('heading', { name: 'Đua top mùa đông' }).waitFor();
    const picture = page.getByRole('link', { name: 'Đua top mùa đông' }).locator('img');
    expect(await picture.getAttribute('src')).toBe(`${portal.origin}/images/bg.jpg`);
  });

  it('uploads, downloads and deletes a file, and finds both in the log', async () => {
    await openConsole('/adminManager/files', 'Quản lý Files');
    const name = `ban-do-${Date.now()}.txt`;
    const content = 'Bản đồ Thiên Sơn, tầng 3.\n';
    const chooser = page.waitForEvent('filechooser');
    await page.getByRole('button', { name: 'Upload file' }).click();
    await (await chooser).setFiles({ name, mimeType: 'text/plain', buffer: Buffer.from(content) });
    await page.getByText('Upload thành công').waitFor();
    const row = page.getByRole('row', { name: new RegExp(name) });
    await row.getByText(`${Buffer.byteLength(content)} bytes`).waitFor();
    await snapshot(page, 'console-files');

    const link = row.getByRole('link', { name: `Tải ${name}` });
    expect(await link.getAttribute('target')).toBe('_blank');
    expect(await link.getAttribute('rel')).toBe('noopener noreferrer');
    // The link opens a new window without opener; the browser downloads what
    // its address serves, fetched here the same way.
    const href = (await link.getAttribute('href')) ?? '';
    expect(href.startsWith(`${portal.origin}/uploads/files/`)).toBe(true);
    const served = await fetch(href);
    expect(served.status).toBe(200);
    expect(served.headers.get('content-disposition')).toBe('attachment');
    expect(await served.text()).toBe(content);

    answerNextDialog();
    await row.getByRole('button', { name: `Xoá ${name}` }).click();
    await page.getByText('Đã xoá').waitFor();
    await page.getByText('Chưa có file nào.').waitFor();

    await openConsole('/adminManager/logs', 'Nhật ký hoạt động');
    const logs = page.waitForResponse((r) => r.url().includes('/admin/logs?q=') && decodeURIComponent(r.url()).includes(name));
    await page.getByPlaceholder('Tìm log...').pressSequentially(name);
    await logs;
    await page.getByRole('cell', { name: 'delete_file' }).waitFor();
    await page.getByRole('cell', { name: 'upload_file' }).waitFor();
    expect(await page.getByRole('row').count()).toBe(3);
    await snapshot(page, 'console-logs');
  });

  it.each([
    ['/adminManager/news-posts', 'Quản lý Bài viết'],
    ['/adminManager/news-banners', 'Quản lý Banner'],
    ['/adminManager/cards', 'Cấu hình Thẻ cào'],
  ])('at 390 px %s keeps the first row\'s edit and delete buttons in view and uncovered', async (route, title) => {
    await page.setViewportSize({ width: 390, height: 844 });
    try {
      await openConsole(route, title);
      const row = page.getByRole('row').nth(1);
      for (const name of ['Sửa', 'Xoá']) {
        const control = row.getByRole('button', { name, exact: true });
        await control.waitFor();
        const reachable = await control.evaluate((button) => {
          const box = button.getBoundingClientRect();
          const [x, y] = [box.left + box.width / 2, box.top + box.height / 2];
          if (x < 0 || x > window.innerWidth || y < 0 || y > window.innerHeight) return 'outside the view';
          const hit = document.elementFromPoint(x, y);
          return hit && button.contains(hit) ? 'reachable' : `covered by ${hit?.outerHTML.slice(0, 80)}`;
        });
        expect(reachable, `${name} on ${route}`).toBe('reachable');
      }
    } finally {
      await page.setViewportSize({ width: 1400, height: 900 });
    }
  });

  it('cuts a log detail at the width of its column, which stays readable at 390 px', async () => {
    await openConsole('/adminManager/logs', 'Nhật ký hoạt động');
    const detail = page.getByRole('row').filter({ hasText: 'admin_login' }).first().getByRole('cell').last();
    await detail.waitFor();
    const widths = () =>
      detail.evaluate((cell) => {
        const style = getComputedStyle(cell);
        const room = cell.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
        return { room, text: (cell.firstElementChild as HTMLElement).offsetWidth };
      });
    const wide = await widths();
    expect(wide.room).toBeGreaterThan(500);
    expect(wide.text).toBeGreaterThanOrEqual(wide.room - 1);

    await page.setViewportSize({ width: 390, height: 844 });
    try {
      expect((await widths()).text).toBeGreaterThanOrEqual(150);
    } finally {
      await page.setViewportSize({ width: 1400, height: 900 });
    }
  });

  it('changes the site name and logo, seen in the header and the window title', async () => {
    await openConsole('/adminManager/settings', 'Cấu hình Frontend - Website');
    await page.getByLabel('Tên website').fill('Thiên Sơn Kiếm Hiệp');
    await page.getByLabel('Logo URL').fill('/images/tavrin-mark.png');
    const saved: string[] = [];
    page.on('request', (request) => {
      if (request.url() === `${portal.api}/admin/settings`) saved.push(request.postData() ?? '');
    });
    await page.getByRole('button', { name: 'Lưu cấu hình' }).click();
    await page.getByText('Đã lưu cấu hình').waitFor();
    expect(saved).toHaveLength(10);
    await snapshot(page, 'console-settings');

    await page.goto(`${launcher.origin}/`);
    const brand = page.getByRole('banner').getByRole('link', { name: 'Thiên Sơn Kiếm Hiệp' });
    await brand.waitFor();
    expect(await brand.locator('img').getAttribute('src')).toBe('/images/tavrin-mark.png');
    await page.waitForFunction(() => document.title === 'Thiên Sơn Kiếm Hiệp');
  });

  it('adds a card type at a reduced rate that the top-up page offers with its rate', async () => {
    await openConsole('/adminManager/cards', 'Cấu hình Thẻ cào');
    await page.getByRole('button', { name: 'Thêm', exact: true }).click();
    expect(await dialog().getByLabel('Tỷ lệ thực nhận (%)').inputValue()).toBe('100');
    await dialog().getByLabel('Tên loại thẻ').fill('Thẻ Thiên Sơn');
    await dialog().getByLabel('Mã (cardKey)').fill('THIENSON');
    await dialog().getByLabel('Tỷ lệ thực nhận (%)').fill('85');
    await dialog().getByRole('button', { name: 'Lưu', exact: true }).click();
    const row = page.getByRole('row', { name: /Thẻ Thiên Sơn/ });
    await row.getByText('Hoạt động').waitFor();
    await row.getByRole('cell', { name: '85', exact: true }).waitFor();
    await snapshot(page, 'console-cards');

    await page.goto(`${launcher.origin}/nap-tien`);
    await page.getByRole('button', { name: 'Thẻ Thiên Sơn' }).click();
    await page.getByText('Tỷ lệ thực nhận: 85%').waitFor();
  });
});
