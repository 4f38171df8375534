// The console's configuration settings and users pages against a real
// portal: access settings, the operator's password, payment settings that a
// SePay callback then follows, and player accounts.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { openBrowser, snapshot, type Browser } from './support/browser';
import { ADMIN, PLAYER, scratchFolder, startLauncher, startPortal, type Launcher, type Portal } from './support/processes';
import { eventually } from './support/ports';

let scratch: ReturnType<typeof scratchFolder>;
let portal: Portal;
let launcher: Launcher;
let browser: Browser;
let page: Page;
/** The operator's password; one test changes it. */
let adminPassword = ADMIN.password;

async function api(path: string, init: { method?: string; body?: unknown; token?: string; headers?: Record<string, string> } = {}) {
  const response = await fetch(`${portal.api}${path}`, {
    method: init.method ?? 'GET',
    headers: {
      'Content-Type': 'application/json',
      ...(init.token ? { Authorization: `Bearer ${init.token}` } : {}),
      ...init.headers,
    },
    ...(init.body === undefined ? {} : { body: JSON.stringify(init.body) }),
  });
  return { status: response.status, body: (await response.json()) as Record<string, unknown> };
}

async function operatorToken(): Promise<string> {
  const answer = await api('/admin/login', { method: 'POST', body: { username: ADMIN.username, password: adminPassword } });
  expect(answer.status).toBe(200);
  return String(answer.body.token);
}

async function signInToConsole(password = adminPassword) {
  await page.goto(`${launcher.origin}/adminManager/login`);
  await page.getByLabel('Tài khoản Admin').fill(ADMIN.username);
  await page.getByLabel('Mật khẩu', { exact: true }).fill(password);
  await page.getByRole('button', { name: 'Đăng Nhập', exact: true }).click();
  await page.waitForURL(`${launcher.origin}/adminManager`);
  await page.getByRole('button', { name: 'Đăng xuất' }).waitFor();
}

async function signOutOfConsole() {
  await page.evaluate(() => {
    for (const key of ['admin_token', 'admin_refresh_token', 'admin_user']) window.localStorage.removeItem(key);
  });
}

async function openSettingsTab(tab: 'MSSQL' | 'Nạp thẻ' | 'Admin' | 'Nâng cao') {
  await page.goto(`${launcher.origin}/adminManager/config-settings`);
  await page.getByRole('heading', { name: 'Cấu hình hệ thống' }).waitFor();
  await page.getByRole('tab', { name: tab, exact: true }).click();
}

const toast = (text: string) => page.getByRole('status').filter({ hasText: text }).first();

beforeAll(async () => {
  scratch = scratchFolder('tavrin-e2e-console2-');
  portal = await startPortal(scratch.path);
  launcher = await startLauncher(scratch.path, portal.api);
  browser = await openBrowser();
  page = await browser.newPage();
  await page.goto(launcher.authUrl);
  await signInToConsole();
});

afterAll(async () => {
  await browser?.close();
  await launcher?.stop();
  await portal?.stop();
  scratch?.remove();
});

describe('the Admin tab', () => {
  it('changes the secure key, and the new key typed on "/" opens the console', async () => {
    await openSettingsTab('Admin');
    const key = page.getByLabel('Secure Key');
    await key.fill('Mo-Khoa 9');
    expect(await key.inputValue()).toBe('mokhoa9');
    await page.getByRole('button', { name: 'Lưu cấu hình Admin' }).click();
    await toast('Đã lưu cấu hình Admin').waitFor();
    expect((await api('/web-setting')).body.settings).toMatchObject({ admin_secure_key: 'mokhoa9' });
    await snapshot(page, 'console2-admin-tab');

    await signOutOfConsole();
    await page.goto(`${launcher.origin}/`);
    await page.getByRole('heading', { level: 1 }).first().waitFor();
    await page.locator('body').click({ position: { x: 5, y: 300 } });
    await page.keyboard.type('mokhoa9');
    await page.waitForURL(`${launcher.origin}/adminManager/login`);
    await signInToConsole();
  });

  it('turns registration off: the register tab vanishes and the server refuses registration', async () => {
    await openSettingsTab('Admin');
    // The switch's own input is drawn over by its track: a press on its text toggles it.
    await page.getByText('Đang cho phép đăng ký tài khoản').click();
    await page.getByText('Đang tắt đăng ký tài khoản').waitFor();
    expect(await page.getByRole('switch', { name: 'Đăng ký tài khoản' }).isChecked()).toBe(false);
    await page.getByText('Khi tắt, client sẽ ẩn đăng ký và server chặn luôn API /auth/register.').waitFor();
    await page.getByRole('button', { name: 'Lưu cấu hình Admin' }).click();
    await toast('Đã lưu cấu hình Admin').waitFor();

    await page.goto(`${launcher.origin}/tai-game`);
    await page.getByRole('banner').getByRole('button', { name: 'Đăng nhập', exact: true }).click();
    const dialog = page.getByRole('dialog');
    await dialog.getByRole('heading', { name: 'Đăng nhập' }).waitFor();
    expect(await dialog.getByRole('tab', { name: 'Đăng ký' }).count()).toBe(0);
    await snapshot(page, 'console2-registration-off');
    const refused = await api('/auth/register', {
      method: 'POST',
      body: { account: 'khongduoc', password: 'matkhau-1', email: 'kd@vidu.vn' },
    });
    expect(refused.status).toBe(403);

    // Registration on again for the rest of the suite.
    await openSettingsTab('Admin');
    await page.getByText('Đang tắt đăng ký tài khoản').click();
    await page.getByRole('button', { name: 'Lưu cấu hình Admin' }).click();
    await toast('Đã lưu cấu hình Admin').waitFor();
    expect((await api('/web-setting')).body.settings).toMatchObject({ registration_enabled: 'true' });
  });

  it('changes the admin password, and the new one signs in', async () => {
    await openSettingsTab('Admin');
    const next = 'mat-khau-moi-e2e-1';
    await page.getByLabel('Mật khẩu hiện tại').fill(adminPassword);
    await page.getByLabel('Mật khẩu mới', { exact: true }).fill(next);
    await page.getByLabel('Nhập lại mật khẩu mới').fill(next);
    await page.getByRole('button', { name: 'Đổi mật khẩu' }).click();
    await toast('Đã đổi mật khẩu admin').waitFor();
    expect(await page.getByLabel('Mật khẩu hiện tại').inputValue()).toBe('');
    adminPassword = next;

    await signOutOfConsole();
    await signInToConsole(next);
    const old = await api('/admin/login', { method: 'POST', body: { username: ADMIN.username, password: ADMIN.password } });
    expect(old.status).toBe(401);
  });
});

describe('the payment tab', () => {
  it('sets KNB, a conversion row and a fixed bonus; a SePay callback credits exactly that', async () => {
    await openSettingsTab('Nạp thẻ');
    const panel = page.getByRole('tabpanel');
    await panel.getByText('Chưa đủ cấu hình').waitFor();
    await panel.getByLabel('Mã ngân hàng VietQR').fill('DEMO');
    await panel.getByLabel('Số tài khoản nhận tiền').fill('0987654321');
    await panel.getByLabel('Chủ tài khoản').fill('TAVRIN E2E');
    await panel.getByLabel('SePay API key').fill('khoa-sepay-e2e-1');
    await panel.getByText('Đã đủ cấu hình').waitFor();
    await panel.getByRole('checkbox', { name: /^KNB/ }).check();
    await panel.getByText('Callback sẽ cộng vào nExtPoint2 theo loại tiền đang chọn: KNB.').waitFor();
    await panel.getByLabel('KNB nhận 50.000 VNĐ').fill('6');
    await panel.getByRole('checkbox', { name: 'Bật bonus' }).check();
    await panel.getByLabel('Bonus từ mệnh giá').selectOption('50000');
    await panel.getByLabel('Kiểu bonus').selectOption('fixed');
    await panel.getByLabel('Giá trị bonus (KNB)').fill('4');
    expect(await panel.getByTestId('qr-preview-url').textContent()).toBe(
      'https://qr.sepay.vn/img?bank=DEMO&acc=0987654321&template=compact&des=donate%20ABC123XYZ789&showinfo=true',
    );
    await snapshot(page, 'console2-payment-tab');
    await panel.getByRole('button', { name: 'Lưu cấu hình nạp thẻ' }).click();
    await toast('Đã lưu cấu hình nạp thẻ').waitFor();
    expect(await panel.getByLabel('SePay API key').inputValue()).toBe('');
    await panel.getByText('Đã lưu', { exact: true }).waitFor();

    // The top-up page's configuration follows.
    const payment = (await api('/payment/config')).body.payment as Record<string, unknown>;
    expect(payment).toMatchObject({
      gameCurrency: 'knb',
      gameCurrencyLabel: 'KNB',
      bonus: { enabled: true, minAmount: 50000, type: 'fixed', value: 4 },
    });
    expect((payment.conversionTable as unknown[])[2]).toEqual({ amount: 50000, xu: 50, knb: 6 });

    // A player's transfer, announced by SePay, credits 6 + 4 KNB to nExtPoint2.
    const operator = await operatorToken();
    const before = await demoRow(operator);
    const login = await api('/auth/login', { method: 'POST', body: PLAYER });
    const player = String(login.body.token);
    const order = await api('/payment/bank/create', { method: 'POST', token: player, body: { price: 50000, bankKey: 'default' } });
    expect(order.body).toMatchObject({ success: true, gameAmount: 10, bonusAmount: 4 });
    const content = String((order.body.bankInfo as Record<string, unknown>).transferContent);
    const hook = await api('/payment/sepay/callback', {
      method: 'POST',
      headers: { Authorization: 'Apikey khoa-sepay-e2e-1' },
      body: { content: `CK ${content}`, transferAmount: 50000, transferType: 'in', accountNumber: '0987654321', referenceCode: 'FT-E2E-1' },
    });
    expect(hook.body.outcome).toBe('credited');

    const expected = Number(before.nExtPoint2) + 10;
    await page.goto(`${launcher.origin}/adminManager/users`);
    await page.getByLabel('Tìm tài khoản').fill(PLAYER.account);
    const row = page.getByRole('row').filter({ has: page.getByRole('cell', { name: PLAYER.account, exact: true }) });
    await eventually('the credited balance on the users page', async () => {
      const cells = await row.getByRole('cell').allTextContents();
      return cells[5] === new Intl.NumberFormat('vi-VN').format(expected) && cells[4] === new Intl.NumberFormat('vi-VN').format(Number(before.nExtPoint1));
    }, 20_000);
    await snapshot(page, 'console2-users-credited');
  });

  it('at 390 px shows every conversion amount whole and gives the lead line the card width', async () => {
    await page.setViewportSize({ width: 390, height: 844 });
    try {
      await openSettingsTab('Nạp thẻ');
      const card = page.getByRole('region', { name: 'Cấu hình nạp thẻ' });
      const amounts = card.getByRole('spinbutton', { name: / nhận .* VNĐ$/ });
      await amounts.first().waitFor();
      expect(await amounts.count()).toBeGreaterThan(0);
      for (const amount of await amounts.all()) {
        const whole = await amount.evaluate((input) => input.scrollWidth <= input.clientWidth);
        expect(whole, `${await amount.getAttribute('aria-label')} = ${await amount.inputValue()}`).toBe(true);
      }
      const lead = await card.getByText(/^Thiết lập VietQR/).boundingBox();
      const box = await card.boundingBox();
      expect(lead!.width).toBeGreaterThan(box!.width * 0.75);
      await snapshot(page, 'console2-payment-tab-390');
    } finally {
      await page.setViewportSize({ width: 1400, height: 900 });
    }
  });
});

async function demoRow(token: string): Promise<Record<string, unknown>> {
  const list = await api(`/admin/users?page=1&limit=20&q=${PLAYER.account}`, { token });
  const row = (list.body.users as Record<string, unknown>[]).find((user) => user.Account === PLAYER.account);
  if (!row) throw new Error('the demo player is missing');
  return row;
}

describe('the users page', () => {
  it('creates, searches, pages, edits and deletes users', async () => {
    const token = await operatorToken();
    // Seed accounts until one more (made through the dialog) gives 45.
    const existing = Number((await api('/admin/users?page=1&limit=20', { token })).body.total);
    for (let i = existing; i < 44; i++) {
      const answer = await api('/admin/users', {
        method: 'POST',
        token,
        body: { account: `hiepkhach${String(i).padStart(2, '0')}`, password: 'matkhau-1', nExtPoint: 1, nExtPoint1: i, nExtPoint2: 0 },
      });
      expect(answer.status).toBe(200);
    }

    await page.goto(`${launcher.origin}/adminManager/users`);
    await page.getByRole('button', { name: 'Thêm User' }).click();
    const dialog = page.getByRole('dialog', { name: 'Thêm User' });
    await dialog.getByLabel('Tài khoản').fill('tieudao');
    await dialog.getByLabel('Mật khẩu', { exact: true }).fill('matkhau-tieudao');
    await dialog.getByLabel('Email').fill('tieudao@vidu.vn');
    await dialog.getByLabel('nExtPoint1').fill('1234567');
    await snapshot(page, 'console2-users-new');
    await dialog.getByRole('button', { name: 'Lưu' }).click();
    await toast('Tạo user thành công').waitFor();
    expect(await dialog.count()).toBe(0);

    const footer = page.getByText(/^Trang \d+ \/ \d+ · Tổng \d+ users$/);
    await page.getByText('Trang 1 / 3 · Tổng 45 users').waitFor();
    await page.getByRole('button', { name: 'Trang sau' }).click();
    await page.getByText('Trang 2 / 3 · Tổng 45 users').waitFor();
    await page.getByRole('button', { name: 'Trang sau' }).click();
    await page.getByText('Trang 3 / 3 · Tổng 45 users').waitFor();
    expect(await page.getByRole('button', { name: 'Trang sau' }).isDisabled()).toBe(true);
    await snapshot(page, 'console2-users-page3');

    // Searching returns to page 1; one match shows no pager.
    await page.getByLabel('Tìm tài khoản').fill('tieudao');
    const row = page.getByRole('row').filter({ has: page.getByRole('cell', { name: 'tieudao', exact: true }) });
    await row.waitFor();
    expect(await footer.count()).toBe(0);
    expect(await row.getByRole('cell').nth(4).textContent()).toBe('1.234.567');
    await row.getByText('Hoạt động').waitFor();

    await row.getByRole('button', { name: 'Sửa tieudao' }).click();
    const edit = page.getByRole('dialog', { name: 'Sửa User' });
    expect(await edit.getByLabel('Tài khoản').isDisabled()).toBe(true);
    expect(await edit.getByLabel('Mật khẩu mới').inputValue()).toBe('');
    await edit.getByLabel('nExtPoint2').fill('88');
    await edit.getByLabel('Trạng thái nExtPoint').selectOption('0');
    await edit.getByRole('button', { name: 'Lưu' }).click();
    await toast('Cập nhật thành công').waitFor();
    await row.getByText('Bị khoá').waitFor();
    expect(await row.getByRole('cell').nth(5).textContent()).toBe('88');

    page.once('dialog', (question) => {
      expect(question.message()).toBe('Xoá user "tieudao"?');
      void question.accept();
    });
    await row.getByRole('button', { name: 'Xoá tieudao' }).click();
    await toast('Đã xoá').waitFor();
    await page.getByText('Chưa có user nào.').waitFor();
    expect(Number((await api('/admin/users?page=1&limit=20', { token })).body.total)).toBe(44);
  });
});
