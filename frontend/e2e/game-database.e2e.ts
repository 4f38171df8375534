// The portal linked to the game's own account database through the console's
// "MSSQL" tab, with a PostgreSQL server behind psqlODBC in the game's place:
// accounts made and changed on the pages, and a paid bank transfer, land in
// the game's account table.
import { createHash } from 'node:crypto';

import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { snapshot } from './support/browser';
import { eventually } from './support/ports';
import { ADMIN, startPortal, type Launcher, type Portal } from './support/processes';
import { GAME_ACCOUNT_TABLE_SQL, postgresMissing, startPostgres, type Postgres } from './support/postgres';
import { startWorld, type World } from './support/world';

const GAME_DB = 'account_tong';
const SEPAY_KEY = 'khoa-sepay-game-e2e';
const BANK_ACCOUNT = '0123456789012';
const PLAYER = { account: 'kiemkhach01', password: 'matkhau-game-1', email: 'kiemkhach01@vidu.vn', phone: '0912345678' };

/** The game's password form chosen on the "Nâng cao" tab: an upper-case SHA-1 hex digest. */
const gamePassword = (password: string) => createHash('sha1').update(password).digest('hex').toUpperCase();

const missing = postgresMissing();
if (missing) console.warn(`the game database tests are skipped: ${missing}`);

let world: World;
let pg: Postgres | undefined;
let portal: Portal;
let launcher: Launcher;
let page: Page;
let playerPassword = PLAYER.password;
/** The portal started again on the same data by the outage test. */
let restarted: Portal | undefined;

const toast = (text: string | RegExp) => page.getByRole('status').filter({ hasText: text }).first();
const dialog = () => page.getByRole('dialog');
const header = () => page.getByRole('banner');

/** One column of the player's row in the game's account table. */
const gameColumn = (column: string) =>
  pg!.value(GAME_DB, `SELECT "${column}" FROM "Account_Info" WHERE "cAccName" = '${PLAYER.account}'`);

async function signIn(account: string, password: string) {
  return fetch(`${portal.api}/auth/login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ account, password }),
  });
}

/** SePay's notification of an incoming transfer, as its webhook sends it; answers the portal's outcome. */
async function notifyPaid(api: string, transfer: { reference: string; content: string; amount: number }) {
  const answer = await fetch(`${api}/payment/sepay/callback`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', Authorization: `Apikey ${SEPAY_KEY}` },
    body: JSON.stringify({
      gateway: 'Ngân hàng Thử Nghiệm',
      accountNumber: BANK_ACCOUNT,
      content: `MBVCB.${transfer.reference}.${transfer.content}.CT tu 0011223344 NGUYEN VAN A`,
      transferType: 'in',
      transferAmount: transfer.amount,
      referenceCode: transfer.reference,
    }),
  });
  expect(answer.status).toBe(200);
  return ((await answer.json()) as { outcome?: string }).outcome;
}

async function openSettingsTab(tab: 'MSSQL' | 'Nạp thẻ' | 'Nâng cao') {
  await page.goto(`${launcher.origin}/adminManager/config-settings`);
  await page.getByRole('heading', { name: 'Cấu hình hệ thống' }).waitFor();
  await page.getByRole('tab', { name: tab, exact: true }).click();
  return page.getByRole('tabpanel');
}

describe.skipIf(missing !== '')(missing ? `the game database link (skipped: ${missing})` : 'the game database link', () => {
  beforeAll(async () => {
    pg = await startPostgres();
    pg.sql('postgres', `CREATE DATABASE ${GAME_DB}`);
    pg.sql(GAME_DB, GAME_ACCOUNT_TABLE_SQL);
    world = await startWorld('tavrin-e2e-gamedb-');
    ({ portal, launcher, page } = world);

    await page.goto(`${launcher.origin}/adminManager/login`);
    await page.getByLabel('Tài khoản Admin').fill(ADMIN.username);
    await page.getByLabel('Mật khẩu', { exact: true }).fill(ADMIN.password);
    await page.getByRole('button', { name: 'Đăng Nhập', exact: true }).click();
    await page.getByRole('button', { name: 'Đăng xuất' }).waitFor();
  });

  afterAll(async () => {
    await restarted?.stop();
    await world?.stop();
    pg?.stop();
  });

  it('the console names the game table\'s password form, signs in to the database and switches the link on', async () => {
    const advanced = await openSettingsTab('Nâng cao');
    const format = advanced.getByLabel('gamedb_password_format', { exact: true });
    expect(await format.inputValue()).toBe('md5');
    await format.fill('sha1_upper');
    await advanced.getByRole('button', { name: 'Lưu cấu hình nâng cao' }).click();
    await toast('Đã lưu cấu hình nâng cao').waitFor();

    const mssql = await openSettingsTab('MSSQL');
    await mssql.getByLabel(/^DSN MSSQL/).fill(pg!.odbc(GAME_DB));
    await mssql.getByRole('button', { name: 'Kiểm tra kết nối' }).click();
    await mssql.getByRole('status').filter({ hasText: /^Kết nối MSSQL OK.*bảng Account_Info có 0 tài khoản$/ }).waitFor();
    // The switch's own input is drawn over by its track: a press on its text toggles it.
    await mssql.getByText('Đang tắt đồng bộ MSSQL').click();
    expect(await mssql.getByRole('switch', { name: 'Đồng bộ MSSQL' }).isChecked()).toBe(true);
    await snapshot(page, 'gamedb-mssql-tab');
    await mssql.getByRole('button', { name: 'Lưu MSSQL' }).click();
    await toast('Đã lưu cấu hình MSSQL').waitFor();

    // A bank top-up credits Xu, kept in the column the console calls nExtPoint2.
    const payment = await openSettingsTab('Nạp thẻ');
    await payment.getByLabel('Mã ngân hàng VietQR').fill('DEMO');
    await payment.getByLabel('Số tài khoản nhận tiền').fill(BANK_ACCOUNT);
    await payment.getByLabel('Chủ tài khoản').fill('TAVRIN GAME');
    await payment.getByLabel('SePay API key').fill(SEPAY_KEY);
    await payment.getByRole('checkbox', { name: /^Xu/ }).check();
    await payment.getByLabel('Column DB cho Xu').selectOption('nExtPoint2');
    await payment.getByText('Callback sẽ cộng vào nExtPoint2 theo loại tiền đang chọn: Xu.').waitFor();
    await payment.getByRole('button', { name: 'Lưu cấu hình nạp thẻ' }).click();
    await toast('Đã lưu cấu hình nạp thẻ').waitFor();
  });

  it('a player registered on the pages is the game\'s account, in the game\'s password form, and signs in', async () => {
    await page.goto(`${launcher.origin}/tai-game`);
    await header().getByRole('button', { name: 'Đăng nhập', exact: true }).click();
    await dialog().getByRole('tab', { name: 'Đăng ký' }).click();
    await dialog().getByLabel('Tài khoản').fill(PLAYER.account);
    await dialog().getByLabel('Mật khẩu').fill(PLAYER.password);
    await dialog().getByLabel('Email').fill(PLAYER.email);
    await dialog().getByLabel('Số điện thoại').fill(PLAYER.phone);
    await dialog().getByRole('button', { name: 'Đăng Ký', exact: true }).click();
    await page.getByText('Đăng ký thành công, vui lòng đăng nhập').waitFor();

    expect(
      pg!.value(
        GAME_DB,
        `SELECT concat_ws('|', "cPassWord", "cEMail", "cPhone", "nExtPoint", "nExtPoint1", "nExtPoint2") FROM "Account_Info"`,
      ),
    ).toBe(`${gamePassword(PLAYER.password)}|${PLAYER.email}|${PLAYER.phone}|1|0|0`);

    await dialog().getByRole('heading', { name: 'Đăng nhập' }).waitFor();
    await dialog().getByRole('button', { name: 'Đăng Nhập', exact: true }).click();
    await header().getByRole('link', { name: PLAYER.account, exact: true }).waitFor();
  });

  it('a bank transfer paid through SePay\'s callback raises the configured column once', async () => {
    await page.goto(`${launcher.origin}/nap-tien`);
    await page.getByText('Tài khoản đăng nhập').waitFor();
    await page.getByRole('tab', { name: 'Ngân Hàng' }).click();
    await page.getByRole('button', { name: '100.000', exact: true }).click();
    await page.getByRole('button', { name: 'Tạo Mã Chuyển Khoản', exact: true }).click();
    await page.getByRole('heading', { name: 'Đã Tạo Mã Chuyển Khoản' }).waitFor();
    const content = (await page.getByRole('button', { name: /^TAVRIN[A-Z0-9]{8}$/ }).textContent())?.trim() ?? '';
    const gain = (await page.locator('.order-row', { hasText: 'Bạn sẽ nhận' }).locator('.order-row__value').textContent()) ?? '';
    const credited = Number(/^[\d.]+/.exec(gain.trim())?.[0].replace(/\./g, '') ?? 'NaN');
    expect(credited).toBeGreaterThan(0);

    const reference = `FT${Date.now()}`;
    const notify = () => notifyPaid(portal.api, { reference, content, amount: 100000 });
    expect(await notify()).toBe('credited');
    expect(`${gameColumn('nExtPoint1')}|${gameColumn('nExtPoint2')}`).toBe(`0|${credited}`);
    // SePay's own retry of the same transfer credits nothing more.
    expect(await notify()).toBe('duplicate');
    expect(gameColumn('nExtPoint2')).toBe(String(credited));

    await page.getByRole('button', { name: 'Lịch Sử', exact: true }).click();
    const history = page.getByRole('region', { name: 'Lịch Sử Nạp Tiền' }).getByRole('listitem').first();
    await history.filter({ hasText: 'Thành công' }).waitFor();
    await snapshot(page, 'gamedb-topup-paid');
  });

  it('a password changed by the player and then by the console is the game\'s new password', async () => {
    await page.goto(`${launcher.origin}/member`);
    await page.getByRole('heading', { level: 1, name: PLAYER.account }).waitFor();
    await page.getByLabel('SĐT xác nhận').fill(PLAYER.phone);
    await page.getByLabel('Pass 1').fill('matkhau-nguoichoi-2');
    await page.getByRole('button', { name: 'Lưu thay đổi', exact: true }).click();
    await toast('Cập nhật thành công').waitFor();
    expect(gameColumn('cPassWord')).toBe(gamePassword('matkhau-nguoichoi-2'));
    expect((await signIn(PLAYER.account, playerPassword)).status).toBe(401);
    playerPassword = 'matkhau-nguoichoi-2';

    await page.goto(`${launcher.origin}/adminManager/users`);
    await page.getByLabel('Tìm tài khoản').fill(PLAYER.account);
    const row = page.getByRole('row').filter({ has: page.getByRole('cell', { name: PLAYER.account, exact: true }) });
    await row.waitFor();
    await row.getByRole('button', { name: `Sửa ${PLAYER.account}` }).click();
    const edit = page.getByRole('dialog', { name: 'Sửa User' });
    await edit.getByLabel('Mật khẩu mới').fill('matkhau-quantri-3');
    await edit.getByRole('button', { name: 'Lưu', exact: true }).click();
    await toast('Cập nhật thành công').waitFor();
    expect(gameColumn('cPassWord')).toBe(gamePassword('matkhau-quantri-3'));
    expect((await signIn(PLAYER.account, playerPassword)).status).toBe(401);
    expect((await signIn(PLAYER.account, 'matkhau-quantri-3')).status).toBe(200);
    playerPassword = 'matkhau-quantri-3';
  });

  it('a transfer paid while the game database is down waits as "chờ cộng" and is credited once when the portal starts again', async () => {
    const signedIn = await signIn(PLAYER.account, playerPassword);
    expect(signedIn.status).toBe(200);
    const token = String(((await signedIn.json()) as { token: string }).token);
    const ordered = await fetch(`${portal.api}/payment/bank/create`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token}` },
      body: JSON.stringify({ price: 50000, bankKey: 'default' }),
    });
    const order = (await ordered.json()) as { success: boolean; gameAmount: number; bankInfo: { transferContent: string } };
    expect(order.success, JSON.stringify(order)).toBe(true);
    const before = Number(gameColumn('nExtPoint2'));
    const transfer = { reference: `FT-MATDIEN-${Date.now()}`, content: order.bankInfo.transferContent, amount: 50000 };

    pg!.pause();
    expect(await notifyPaid(portal.api, transfer)).toBe('queued');
    await page.goto(`${launcher.origin}/adminManager`);
    const row = page.getByRole('row').filter({ has: page.getByRole('cell', { name: PLAYER.account, exact: true }) }).first();
    await row.getByRole('cell', { name: '⏳ chờ cộng', exact: true }).waitFor();
    await page.getByRole('alert').filter({ hasText: 'Không kết nối được DB game' }).waitFor();
    await snapshot(page, 'gamedb-dashboard-waiting');

    // The database returns while the portal is down; the portal's start delivers the credit.
    await portal.stop();
    pg!.resume();
    expect(gameColumn('nExtPoint2')).toBe(String(before));
    restarted = await startPortal(world.scratch.path);
    await eventually('the queued credit to reach the game table', () => gameColumn('nExtPoint2') !== String(before));
    expect(gameColumn('nExtPoint2')).toBe(String(before + order.gameAmount));
    const history = await fetch(`${restarted.api}/payment/history`, { headers: { Authorization: `Bearer ${token}` } });
    expect(((await history.json()) as { transactions: { status: string }[] }).transactions[0]!.status).toBe('1');
    expect(await notifyPaid(restarted.api, transfer)).toBe('duplicate');
    expect(gameColumn('nExtPoint2')).toBe(String(before + order.gameAmount));
    expect(pg!.value(GAME_DB, 'SELECT count(*) FROM tavrin_credit_ledger')).toBe('2');
  });
});
