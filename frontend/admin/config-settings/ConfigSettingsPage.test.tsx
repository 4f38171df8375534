import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { clearNotices, notice } from '../../shared/testing/recorded-notices';
import { fakeAdminApi, type FakeAdminRoutes, type SeenAdminRequest } from '../../shared/testing/fake-admin-api';
import ConfigSettingsPage from './ConfigSettingsPage';

vi.mock('../../shared/toast', () => import('../../shared/testing/recorded-notices'));

// Whole pages render slowly on a loaded machine.
vi.setConfig({ testTimeout: 20_000 });

const LOADS: FakeAdminRoutes = {
  'GET /admin/game-db-config': {
    body: {
      success: true,
      config: { enabled: 'true', authMode: 'sql', host: '', port: 1433, user: 'sa', password: 'x', hasPassword: true },
      defaults: { host: '127.0.0.1', port: '1433' },
    },
  },
  'GET /web-setting': { body: { success: true, settings: { admin_secure_key: 'pavlek3', registration_enabled: 'true' } } },
  'GET /admin/app-config': { body: { success: true, config: { clientSelfUpdateFileName: 'Tavrin.exe' } } },
  'GET /admin/payment-settings': {
    body: { success: true, settings: { payment_conversion_table: [] }, callbackUrl: 'http://portal.test/api/payment/sepay/callback' },
  },
  'GET /admin/config-settings': { body: { success: true, config: { gioi_han: { a: 1 }, bao_tri: false, ten: 'Tavrin' } } },
};

async function openPage(routes: FakeAdminRoutes = {}) {
  const seen = fakeAdminApi({ ...LOADS, ...routes });
  render(
<ConfigSettingsPage />,
  );
  await screen.findByRole('heading', { name: 'Cấu hình hệ thống' });
  return seen;
}

const tab = (name: string) => fireEvent.click(screen.getByRole('tab', { name }));
const panel = () => within(screen.getByRole('tabpanel'));
const writes = (seen: SeenAdminRequest[]) => seen.filter((request) => request.method !== 'GET');
const type = (element: HTMLElement, value: string) => fireEvent.change(element, { target: { value } });

afterEach(() => {
  cleanup();
  clearNotices();
});

describe('loading', () => {
  it('sends the five requests at once and shows one spinner until all have answered', async () => {
    let release = () => {};
    const gate = new Promise<void>((resolve) => (release = resolve));
    const seen = fakeAdminApi({
      ...LOADS,
      'GET /admin/config-settings': async () => {
        await gate;
        return { body: { config: {} } };
      },
    });
    render(<ConfigSettingsPage />);
    await waitFor(() => expect(seen).toHaveLength(5));
    expect(screen.getByRole('status', { name: 'Đang tải cấu hình' })).toBeTruthy();
    expect(screen.queryByRole('heading', { name: 'Cấu hình hệ thống' })).toBeNull();
    await act(async () => release());
    await screen.findByRole('heading', { name: 'Cấu hình hệ thống' });
    expect(screen.getByRole('tab', { name: 'MSSQL' }).getAttribute('aria-selected')).toBe('true');
  });

  it.each([
    [{ status: 500, body: { message: 'CSDL đang bảo trì' } }, 'CSDL đang bảo trì'],
    [{ status: 500, body: {} }, 'Không tải được cấu hình'],
  ])('a failed load (%j) says %s and keeps the defaults', async (answer, text) => {
    await openPage({ 'GET /admin/app-config': answer });
    await notice('error', text);
    tab('Admin');
    expect((panel().getByLabelText('Secure Key') as HTMLInputElement).value).toBe('pavlek3');
    expect((panel().getByLabelText('File client tự update') as HTMLInputElement).value).toBe('Tavrin.exe');
  });
});

describe('the MSSQL tab', () => {
  it('sends an untouched port as a number, a typed one as text, and no empty password', async () => {
    const seen = await openPage({ 'POST /admin/game-db-config/test': { body: { success: false, message: 'Không có driver' } } });
    expect(panel().getByText('Đã lưu password')).toBeTruthy();
    expect(panel().getByText('(mặc định: 127.0.0.1)')).toBeTruthy();
    fireEvent.click(panel().getByRole('button', { name: 'Kiểm tra kết nối' }));
    await panel().findByText('Không có driver');
    expect(writes(seen)[0]!.body).toEqual({ enabled: 'true', authMode: 'sql', host: '', port: 1433, user: 'sa', hasPassword: true });

    type(panel().getByLabelText('Port'), '');
    expect(panel().getByLabelText('Port(mặc định: 1433)')).toBeTruthy();
    type(panel().getByLabelText(/^Port/), '1433');
    type(panel().getByLabelText('Password'), 'mat-khau');
    fireEvent.click(panel().getByRole('button', { name: 'Kiểm tra kết nối' }));
    await waitFor(() => expect(writes(seen)).toHaveLength(2));
    expect(writes(seen)[1]!.body).toMatchObject({ port: '1433', password: 'mat-khau' });
  });

  it('disables both buttons while a test runs and refuses a second start', async () => {
    let release = () => {};
    const gate = new Promise<void>((resolve) => (release = resolve));
    const seen = await openPage({
      'POST /admin/game-db-config/test': async () => {
        await gate;
        return { body: { success: true } };
      },
    });
    const test = panel().getByRole('button', { name: 'Kiểm tra kết nối' });
    fireEvent.click(test);
    fireEvent.click(test);
    const busy = await panel().findByRole('button', { name: 'Đang kiểm tra...' });
    expect((busy as HTMLButtonElement).disabled).toBe(true);
    expect((panel().getByRole('button', { name: 'Lưu MSSQL' }) as HTMLButtonElement).disabled).toBe(true);
    await act(async () => release());
    await notice('success', 'Kết nối MSSQL OK');
    expect(writes(seen)).toHaveLength(1);
  });

  it('with windows authentication disables user and password but still sends them', async () => {
    const seen = await openPage({ 'PATCH /admin/game-db-config': { body: { success: false, message: 'Host không hợp lệ' } } });
    type(panel().getByLabelText('Password'), 'pw');
    fireEvent.click(panel().getByLabelText('Windows Authentication (giống SSMS)'));
    expect((panel().getByLabelText('User') as HTMLInputElement).disabled).toBe(true);
    expect((panel().getByLabelText('Password') as HTMLInputElement).disabled).toBe(true);
    expect(panel().getAllByText('Windows Authentication không dùng user/password trong form này.')).toHaveLength(2);
    fireEvent.click(panel().getByRole('button', { name: 'Lưu MSSQL' }));
    await notice('error', 'Host không hợp lệ');
    expect(writes(seen)[0]!.body).toMatchObject({ authMode: 'windows', user: 'sa', password: 'pw' });
  });

  it('reloads every record after a successful save and keeps the tab', async () => {
    const seen = await openPage({ 'PATCH /admin/game-db-config': { body: { success: true } } });
    fireEvent.click(panel().getByRole('button', { name: 'Lưu MSSQL' }));
    await notice('success', 'Đã lưu cấu hình MSSQL');
    await waitFor(() => expect(seen.filter((request) => request.method === 'GET')).toHaveLength(10));
    await screen.findByRole('heading', { name: 'Cấu hình hệ thống' });
    expect(screen.getByRole('tab', { name: 'MSSQL' }).getAttribute('aria-selected')).toBe('true');
  });
});

describe('the Admin tab', () => {
  it('saves the three settings in turn, then the file name alone', async () => {
    const seen = await openPage({
      'PATCH /admin/settings': { body: { success: true } },
      'PUT /admin/app-config': { body: { success: true } },
    });
    tab('Admin');
    fireEvent.click(panel().getByRole('button', { name: 'Lưu cấu hình Admin' }));
    await notice('success', 'Đã lưu cấu hình Admin');
    // The server left show_admin_login_url out: the page default "true" is sent.
    expect(writes(seen).map((request) => [request.method, request.path, request.body])).toEqual([
      ['PATCH', '/admin/settings', { key: 'show_admin_login_url', value: 'true' }],
      ['PATCH', '/admin/settings', { key: 'registration_enabled', value: 'true' }],
      ['PATCH', '/admin/settings', { key: 'admin_secure_key', value: 'pavlek3' }],
      ['PUT', '/admin/app-config', { clientSelfUpdateFileName: 'Tavrin.exe' }],
    ]);
  });

  it('stops at the first refused setting with its message', async () => {
    const seen = await openPage({
      'PATCH /admin/settings': (request) =>
        (request.body as { key: string }).key === 'registration_enabled'
          ? { body: { success: false, message: 'Không được đổi lúc này' } }
          : { body: { success: true } },
    });
    tab('Admin');
    fireEvent.click(panel().getByRole('switch', { name: 'Đăng ký tài khoản' }));
    expect(panel().getByText('Khi tắt, client sẽ ẩn đăng ký và server chặn luôn API /auth/register.')).toBeTruthy();
    fireEvent.click(panel().getByRole('button', { name: 'Lưu cấu hình Admin' }));
    await notice('error', 'Không được đổi lúc này');
    expect(writes(seen)).toHaveLength(2);
    expect(writes(seen)[1]!.body).toEqual({ key: 'registration_enabled', value: 'false' });
  });

  it('refuses a secure key with a dash until it is edited', async () => {
    const seen = await openPage({
      'GET /web-setting': { body: { settings: { admin_secure_key: 'mo-khoa' } } },
      'PATCH /admin/settings': { body: { success: true } },
      'PUT /admin/app-config': { body: { success: true } },
    });
    tab('Admin');
    fireEvent.click(panel().getByRole('button', { name: 'Lưu cấu hình Admin' }));
    await notice('error', 'Secure Key chỉ được dùng a-z và 0-9');
    expect(writes(seen)).toEqual([]);
    type(panel().getByLabelText('Secure Key'), 'Mo-Khoa');
    expect((panel().getByLabelText('Secure Key') as HTMLInputElement).value).toBe('mokhoa');
    fireEvent.click(panel().getByRole('button', { name: 'Lưu cấu hình Admin' }));
    await notice('success', 'Đã lưu cấu hình Admin');
    expect(writes(seen)[2]!.body).toEqual({ key: 'admin_secure_key', value: 'mokhoa' });
  });

  it('changes the password and empties the three inputs', async () => {
    const seen = await openPage({ 'POST /admin/change-password': { body: { success: true } } });
    tab('Admin');
    type(panel().getByLabelText('Mật khẩu hiện tại'), 'cu');
    type(panel().getByLabelText('Mật khẩu mới'), 'moi-123');
    type(panel().getByLabelText('Nhập lại mật khẩu mới'), 'moi-124');
    fireEvent.click(panel().getByRole('button', { name: 'Đổi mật khẩu' }));
    await notice('error', 'Mật khẩu xác nhận không khớp');
    type(panel().getByLabelText('Nhập lại mật khẩu mới'), 'moi-123');
    fireEvent.click(panel().getByRole('button', { name: 'Đổi mật khẩu' }));
    await notice('success', 'Đã đổi mật khẩu admin');
    expect(writes(seen).map((request) => request.body)).toEqual([{ currentPassword: 'cu', newPassword: 'moi-123' }]);
    expect((panel().getByLabelText('Mật khẩu hiện tại') as HTMLInputElement).value).toBe('');
  });
});

describe('the "Nâng cao" tab', () => {
  it('refuses a file name with a path and saves an empty one as "game"', async () => {
    const seen = await openPage({ 'PUT /admin/app-config': { body: { success: true } } });
    tab('Nâng cao');
    type(panel().getByLabelText(/Tên file sẽ chạy/), 'bin/game');
    fireEvent.click(panel().getByRole('button', { name: 'Lưu cấu hình chạy game' }));
    await notice('error', 'Tên file sẽ chạy không được chứa đường dẫn');
    expect(writes(seen)).toEqual([]);
    type(panel().getByLabelText(/Tên file sẽ chạy/), '');
    expect(panel().getByText('(trống - mặc định: game)')).toBeTruthy();
    fireEvent.click(panel().getByRole('switch', { name: 'Khởi chạy file cạnh client' }));
    fireEvent.click(panel().getByRole('button', { name: 'Lưu cấu hình chạy game' }));
    await notice('success', 'Đã lưu cấu hình chạy game nâng cao');
    expect(writes(seen)[0]!.body).toEqual({ gameClientRootLaunchEnabled: 'true', gameClientRootLaunchFileName: 'game' });
    expect((panel().getByLabelText(/Tên file sẽ chạy/) as HTMLInputElement).value).toBe('game');
  });

  it('edits the advanced record by the kind of each value and drops JSON that does not parse', async () => {
    const seen = await openPage({ 'PATCH /admin/config-settings': { body: { success: true } } });
    tab('Nâng cao');
    const json = panel().getByLabelText('gioi_han') as HTMLTextAreaElement;
    expect(json.value).toBe('{\n  "a": 1\n}');
    type(json, '{\n  "a": 1\n}}');
    expect(json.value).toBe('{\n  "a": 1\n}');
    type(json, '{"a": [2]}');
    expect(json.value).toBe('{\n  "a": [\n    2\n  ]\n}');
    fireEvent.change(panel().getByLabelText('bao_tri'), { target: { value: 'true' } });
    type(panel().getByLabelText('ten'), 'Tavrin 2');
    fireEvent.click(panel().getByRole('button', { name: 'Lưu cấu hình nâng cao' }));
    await notice('success', 'Đã lưu cấu hình nâng cao');
    expect(writes(seen)[0]!.body).toEqual({ gioi_han: { a: [2] }, bao_tri: true, ten: 'Tavrin 2' });
    expect(Object.keys(writes(seen)[0]!.body as object)).toEqual(['gioi_han', 'bao_tri', 'ten']);
  });

  it('says so when there is no advanced key', async () => {
    await openPage({ 'GET /admin/config-settings': { body: { success: true, config: {} } } });
    tab('Nâng cao');
    expect(panel().getByText('Chưa có cấu hình nâng cao nào.')).toBeTruthy();
  });
});

describe('the "Nạp thẻ" tab', () => {
  it('starts from the defaults and sends all six rows with the one edited cell', async () => {
    const seen = await openPage({
      'PUT /admin/payment-settings': (request) => ({
        body: { success: true, settings: { ...(request.body as object), payment_callback_secret_set: true } },
      }),
    });
    tab('Nạp thẻ');
    expect(panel().getByText('Chưa đủ cấu hình')).toBeTruthy();
    expect((panel().getByRole('switch', { name: 'Nạp thẻ cào' }) as HTMLInputElement).checked).toBe(true);
    expect(panel().getByText('Callback sẽ cộng vào nExtPoint1 theo loại tiền đang chọn: Xu.')).toBeTruthy();
    expect(panel().queryByText('QR preview URL')).toBeNull();
    type(panel().getByLabelText('KNB nhận 50.000 VNĐ'), '6');
    type(panel().getByLabelText('Mã ngân hàng VietQR'), 'DEMO');
    type(panel().getByLabelText('Số tài khoản nhận tiền'), '0123');
    type(panel().getByLabelText('SePay API key'), 'khoa-sepay-1');
    expect(panel().getByText('Đã đủ cấu hình')).toBeTruthy();
    expect(panel().getByText('QR preview URL')).toBeTruthy();
    fireEvent.click(panel().getByRole('button', { name: 'Lưu cấu hình nạp thẻ' }));
    await notice('success', 'Đã lưu cấu hình nạp thẻ');
    const body = writes(seen)[0]!.body as Record<string, unknown>;
    expect(body.payment_conversion_table).toEqual([
      { amount: 10000, xu: 10, knb: 1 },
      { amount: 20000, xu: 20, knb: 2 },
      { amount: 50000, xu: 50, knb: 6 },
      { amount: 100000, xu: 100, knb: 10 },
      { amount: 200000, xu: 200, knb: 20 },
      { amount: 500000, xu: 500, knb: 50 },
    ]);
    expect(body.payment_callback_secret).toBe('khoa-sepay-1');
    expect(body).not.toHaveProperty('payment_callback_secret_set');
    // Refilled from the reply: the key field is empty again and the key is held.
    expect((panel().getByLabelText(/SePay API key/) as HTMLInputElement).value).toBe('');
    expect(panel().getByText('Đã lưu')).toBeTruthy();
    expect((panel().getByLabelText('Callback URL') as HTMLInputElement).value).toBe(
      'http://portal.test/api/payment/sepay/callback',
    );
  });

  it('switches the currency, labels the bonus after it, and keeps edits after a refused save', async () => {
    const seen = await openPage({
      'PUT /admin/payment-settings': { status: 400, body: { success: false, message: 'Trường không hợp lệ: payment_bonus_value' } },
    });
    tab('Nạp thẻ');
    const knb = panel().getByRole('checkbox', { name: /^KNB/ }) as HTMLInputElement;
    fireEvent.click(knb);
    expect(knb.checked).toBe(true);
    fireEvent.click(knb);
    expect(knb.checked).toBe(true);
    expect(panel().getByText('Callback sẽ cộng vào nExtPoint2 theo loại tiền đang chọn: KNB.')).toBeTruthy();
    fireEvent.change(panel().getByLabelText('Kiểu bonus'), { target: { value: 'fixed' } });
    expect(panel().getByPlaceholderText('Ví dụ 10 KNB')).toBe(panel().getByLabelText('Giá trị bonus (KNB)'));
    fireEvent.click(panel().getByRole('checkbox', { name: 'Xóa API key SePay đã lưu' }));
    fireEvent.click(panel().getByRole('button', { name: 'Lưu cấu hình nạp thẻ' }));
    await notice('error', 'Trường không hợp lệ: payment_bonus_value');
    expect(writes(seen)[0]!.body).toMatchObject({
      payment_game_currency: 'knb',
      payment_bonus_type: 'fixed',
      clear_payment_callback_secret: true,
    });
    expect(knb.checked).toBe(true);
  });

  it('copies the callback URL', async () => {
    const writeText = vi.fn().mockResolvedValueOnce(undefined).mockRejectedValueOnce(new Error('denied'));
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    await openPage();
    tab('Nạp thẻ');
    fireEvent.click(panel().getByRole('button', { name: 'Sao chép callback URL' }));
    await notice('success', 'Đã sao chép callback URL');
    expect(writeText).toHaveBeenCalledWith('http://portal.test/api/payment/sepay/callback');
    fireEvent.click(panel().getByRole('button', { name: 'Sao chép callback URL' }));
    await notice('error', 'Không sao chép được callback URL');
  });
});
