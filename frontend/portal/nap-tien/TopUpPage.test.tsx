import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { MemoryRouter } from 'react-router-dom';
import { describe, expect, it, vi } from 'vitest';

import { AuthProvider } from '../../shared/session/AuthProvider';
import { fakePlayerApi, type FakeRoutes } from '../../shared/testing/fake-api';
import { preparePageTests } from '../../shared/testing/page-tests';
import { ToastArea } from '../../shared/toast';
import TopUpPage from './TopUpPage';

const nowSeconds = () => Math.floor(Date.now() / 1000);

const CONFIG = {
  success: true,
  payment: {
    cardEnabled: true,
    bankEnabled: true,
    amountOptions: [20000, 50000, 100000],
    conversionTable: [
      { amount: 50000, xu: 100, knb: 5 },
      { amount: 100000, xu: 210, knb: 11 },
    ],
    bonus: { enabled: true, type: 'fixed', value: 5000, minAmount: 100000 },
  },
  cards: [
    { cardKey: 'KIMPHUONG', cardName: 'Thẻ Kim Phượng', rate: 80, status: 0 },
    { cardKey: 'OFF', cardName: 'Tắt', rate: 100, status: 1 },
  ],
  banks: [
    { bankKey: 'vcb', bankName: 'Ngân hàng A', accountNumber: '0123', accountHolder: 'TAVRIN', status: 0 },
    { bankKey: 'off', bankName: 'Ngân hàng B', accountNumber: '9', accountHolder: 'X', status: 2 },
  ],
};

function order(secondsLeft: number, extra: Record<string, unknown> = {}) {
  return {
    success: true,
    transId: 'NH1',
    expireTime: nowSeconds() + secondsLeft,
    amount: 100000,
    bankInfo: { bankName: 'Ngân hàng A', bankAccount: '0123', bankHolder: 'TAVRIN', bankCode: 'VCB', transferContent: 'TAVRINABCD' },
    gameAmount: 215,
    bonusAmount: 5000,
    gameCurrency: { label: 'Xu' },
    ...extra,
  };
}

function renderPage(routes: FakeRoutes, signedIn = true) {
  if (signedIn) window.localStorage.setItem('token', 'T');
  const seen = fakePlayerApi({
    'GET /auth/me': { body: { success: true, user: { Account: 'hiep' } } },
    'GET /payment/config': { body: CONFIG },
    'GET /payment/bank/active': { body: { success: false } },
    ...routes,
  });
  render(
    <MemoryRouter initialEntries={['/nap-tien']}>
      <AuthProvider>
        <TopUpPage />
        <ToastArea />
      </AuthProvider>
    </MemoryRouter>,
  );
  return seen;
}

const sent = (seen: ReturnType<typeof fakePlayerApi>, method: string, url: string) =>
  seen.filter((request) => request.method === method && request.url === url);

preparePageTests();

describe('the card panel', () => {
  it('offers only open card types and previews the received amount', async () => {
    renderPage({});
    await screen.findByText('Tài khoản đăng nhập');
    const types = await screen.findByRole('group', { name: 'Loại thẻ' });
    expect(within(types).getAllByRole('button').map((b) => b.textContent)).toEqual(['Thẻ Kim Phượng']);
    expect(screen.getByText('Tỷ lệ thực nhận: 80% — Nhận 40.000 VNĐ')).toBeTruthy();
    fireEvent.change(screen.getByLabelText('Số tiền khác (VNĐ)'), { target: { value: '' } });
    fireEvent.click(screen.getByRole('button', { name: '20.000' }));
    expect(screen.getByText('Tỷ lệ thực nhận: 80% — Nhận 16.000 VNĐ')).toBeTruthy();
  });

  it.each([
    ['a short serial', '1234', '12345', '', 'Số seri không hợp lệ'],
    ['a short PIN', '12345', '1234', '', 'Mã thẻ không hợp lệ'],
    ['a custom amount under the minimum', '12345', '12345', '9999', 'Số tiền tối thiểu 10,000 VNĐ'],
  ])('refuses %s before sending', async (_, serial, pin, custom, message) => {
    const seen = renderPage({});
    await screen.findByText('Tài khoản đăng nhập');
    fireEvent.change(await screen.findByLabelText('Số seri'), { target: { value: serial } });
    fireEvent.change(screen.getByLabelText('Mã thẻ (PIN)'), { target: { value: pin } });
    fireEvent.change(screen.getByLabelText('Số tiền khác (VNĐ)'), { target: { value: custom } });
    fireEvent.click(screen.getByRole('button', { name: 'Nạp Thẻ' }));
    await screen.findByText(message);
    expect(sent(seen, 'POST', '/payment/card')).toEqual([]);
  });

  it('keeps digits only in the card fields, sends the card once and empties the fields', async () => {
    const seen = renderPage({
      'POST /payment/card': () => ({ body: { success: true, message: 'Đã gửi thẻ, vui lòng chờ hệ thống xử lý' } }),
    });
    await screen.findByText('Tài khoản đăng nhập');
    const serial = await screen.findByLabelText<HTMLInputElement>('Số seri');
    fireEvent.change(serial, { target: { value: '12-34 5678 9012 3456 78' } });
    expect(serial.value).toBe('123456789012345');
    const pin = screen.getByLabelText<HTMLInputElement>('Mã thẻ (PIN)');
    fireEvent.change(pin, { target: { value: 'ab98765432109876' } });
    expect(pin.value).toBe('98765432109876');

    const submit = screen.getByRole('button', { name: 'Nạp Thẻ' });
    fireEvent.click(submit);
    fireEvent.click(submit);
    await screen.findByText('Đã gửi thẻ, vui lòng chờ hệ thống xử lý');
    expect(sent(seen, 'POST', '/payment/card').map((r) => r.body)).toEqual([
      { typecard: 'KIMPHUONG', seri: '123456789012345', pin: '98765432109876', price: 50000, server: 1 },
    ]);
    expect(serial.value).toBe('');
    expect(pin.value).toBe('');
  });

  it('shows the server\'s reason for a refused card', async () => {
    renderPage({ 'POST /payment/card': { status: 409, body: { success: false, message: 'Thẻ này đã được gửi trước đó' } } });
    fireEvent.change(await screen.findByLabelText('Số seri'), { target: { value: '12345' } });
    fireEvent.change(screen.getByLabelText('Mã thẻ (PIN)'), { target: { value: '12345' } });
    await screen.findByText('Tài khoản đăng nhập');
    fireEvent.click(screen.getByRole('button', { name: 'Nạp Thẻ' }));
    await screen.findByText('Thẻ này đã được gửi trước đó');
  });

  it.each([
    [{ ...CONFIG, payment: { cardEnabled: false } }, 'Chức năng nạp thẻ cào đang tắt.'],
    [{ ...CONFIG, cards: [{ cardKey: 'X', cardName: 'X', status: 1 }] }, 'Chức năng nạp tiền hiện đang được bảo trì để nâng cấp. Vui lòng quay lại sau.'],
  ])('shows maintenance for %j', async (config, text) => {
    renderPage({ 'GET /payment/config': { body: config } });
    await screen.findByText(text);
    expect(screen.getByRole('heading', { name: 'Hệ Thống Đang Bảo Trì' })).toBeTruthy();
  });
});

describe('the bank panel', () => {
  const openBank = async () => {
    await screen.findByText('Tài khoản đăng nhập');
    fireEvent.click(screen.getByRole('tab', { name: 'Ngân Hàng' }));
  };

  it('previews the in-game amount with its bonus, and none without a conversion row', async () => {
    renderPage({});
    await openBank();
    await screen.findByText('Chọn tài khoản nhận');
    expect(screen.getAllByRole('button', { name: /Ngân hàng/ })).toHaveLength(1);
    expect(screen.getByText('Sẽ nhận')).toBeTruthy();
    expect(screen.getByText(/^100 Xu/)).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: '100.000' }));
    expect(screen.getByText(/^5\.210 Xu/).textContent).toBe('5.210 Xu (+5.000)');
    fireEvent.click(screen.getByRole('button', { name: '20.000' }));
    expect(screen.getByText('20.000 VNĐ')).toBeTruthy();
    expect(screen.queryByText('Sẽ nhận')).toBeNull();
  });

  it('creates an order through "/payments/qr" with only the amount when SePay is on', async () => {
    const seen = renderPage({
      'GET /payment/config': { body: { ...CONFIG, payment: { ...CONFIG.payment, sepayEnabled: true } } },
      'POST /payments/qr': { body: order(900) },
    });
    await openBank();
    fireEvent.click(await screen.findByRole('button', { name: 'Tạo Mã Chuyển Khoản' }));
    await screen.findByRole('heading', { name: 'Đã Tạo Mã Chuyển Khoản' });
    expect(sent(seen, 'POST', '/payments/qr').map((r) => r.body)).toEqual([{ amount: 50000 }]);
    expect(sent(seen, 'POST', '/payment/bank/create')).toEqual([]);
    expect(screen.getByRole('timer').textContent).toMatch(/^Còn lại: 1[45]:\d\d$/);
    expect(screen.getByRole('img', { name: 'QR Chuyển Khoản' }).getAttribute('src')).toBe(
      'https://img.vietqr.io/image/VCB/0123/100000/TAVRINABCD/qr_only.jpg',
    );
    expect(screen.getByText('(+5.000 bonus)')).toBeTruthy();
  });

  it('sends the chosen account with a plain order', async () => {
    const seen = renderPage({ 'POST /payment/bank/create': { body: order(900) } });
    await openBank();
    fireEvent.click(await screen.findByRole('button', { name: 'Tạo Mã Chuyển Khoản' }));
    await screen.findByRole('heading', { name: 'Đã Tạo Mã Chuyển Khoản' });
    expect(sent(seen, 'POST', '/payment/bank/create').map((r) => r.body)).toEqual([
      { price: 50000, server: 1, bankKey: 'vcb' },
    ]);
  });

  it.each([
    ['a still-valid order', 600, true],
    ['an order already past its time', -5, false],
  ])('restores %s: shown %s', async (_, secondsLeft, shown) => {
    renderPage({ 'GET /payment/bank/active': { body: order(secondsLeft) } });
    await openBank();
    if (shown) {
      await screen.findByRole('heading', { name: 'Đã Tạo Mã Chuyển Khoản' });
    } else {
      await screen.findByRole('button', { name: 'Tạo Mã Chuyển Khoản' });
      await act(() => new Promise((resolve) => setTimeout(resolve, 50)));
      expect(screen.queryByRole('heading', { name: 'Đã Tạo Mã Chuyển Khoản' })).toBeNull();
    }
  });

  it('colours the countdown and drops the order when it reaches 0', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    renderPage({ 'GET /payment/bank/active': { body: order(62) } });
    await openBank();
    const timer = await screen.findByRole('timer');
    expect(timer.className).toContain('countdown--green');
    await act(async () => vi.advanceTimersByTime(3_000));
    expect(screen.getByRole('timer').className).toContain('countdown--amber');
    await act(async () => vi.advanceTimersByTime(30_000));
    expect(screen.getByRole('timer').className).toContain('countdown--red');
    await act(async () => vi.advanceTimersByTime(30_000));
    await screen.findByText('Mã chuyển khoản đã hết hạn.');
    expect(screen.queryByRole('timer')).toBeNull();
    expect(screen.getByRole('button', { name: 'Tạo Mã Chuyển Khoản' })).toBeTruthy();
  });

  it('cancels the order whatever the answer says, and reports a failed cancel', async () => {
    let fail = true;
    renderPage({
      'GET /payment/bank/active': { body: order(600) },
      'POST /payment/bank/cancel': () =>
        fail ? { status: 404, body: { success: false, message: 'Không tìm thấy đơn đang chờ' } } : { body: { success: false } },
    });
    await openBank();
    const cancel = await screen.findByRole('button', { name: 'Hủy đơn nạp tiền' });
    fireEvent.click(cancel);
    await screen.findByText('Không tìm thấy đơn đang chờ');
    fail = false;
    fireEvent.click(cancel);
    await screen.findByText('Đã hủy mã chuyển khoản');
    expect(screen.getByRole('button', { name: 'Tạo Mã Chuyển Khoản' })).toBeTruthy();
  });

  it('copies through a text area when the clipboard interface is missing, and marks the content copied', async () => {
    const clipboard = Object.getOwnPropertyDescriptor(navigator, 'clipboard');
    Object.defineProperty(navigator, 'clipboard', { value: undefined, configurable: true });
    const copied: string[] = [];
    document.execCommand = vi.fn(() => {
      copied.push(document.querySelector('textarea')?.value ?? '');
      return true;
    });
    try {
      renderPage({ 'GET /payment/bank/active': { body: order(600) } });
      await openBank();
      fireEvent.click(await screen.findByRole('button', { name: 'TAVRINABCD' }));
      await screen.findByText('Đã sao chép');
      expect(copied).toEqual(['TAVRINABCD']);
      expect(document.querySelector('textarea')).toBeNull();
      fireEvent.click(screen.getByRole('button', { name: 'Sao chép Số tài khoản' }));
      await waitFor(() => expect(copied).toEqual(['TAVRINABCD', '0123']));
    } finally {
      if (clipboard) Object.defineProperty(navigator, 'clipboard', clipboard);
    }
  });

  it('refuses a signed-out player before any request', async () => {
    const seen = renderPage({}, false);
    fireEvent.click(screen.getByRole('tab', { name: 'Ngân Hàng' }));
    const create = await screen.findByRole('button', { name: 'Tạo Mã Chuyển Khoản' });
    expect(create).toHaveProperty('disabled', true);
    fireEvent.submit(create.closest('form')!);
    await screen.findByText('Vui lòng đăng nhập');
    expect(sent(seen, 'GET', '/payment/bank/active')).toEqual([]);
    expect(sent(seen, 'POST', '/payment/bank/create')).toEqual([]);
  });
});

describe('the history', () => {
  it('lists transactions with their labels, and reads them again on refresh', async () => {
    let calls = 0;
    const seen = renderPage({
      'GET /payment/history': () => {
        calls++;
        return {
          body: {
            success: true,
            transactions: [
              { ID: 2, type: 'bank', status: '1', amountActual: 100000, gameAmount: 215, gameCurrency: 'xu', createdAt: 1_700_000_000 },
              { ID: 1, type: 'card', status: '0', amountRequested: 50000, gameAmount: 0, createdAt: '' },
            ],
          },
        };
      },
    });
    await screen.findByText('Tài khoản đăng nhập');
    fireEvent.click(screen.getByRole('button', { name: 'Lịch Sử' }));
    const list = await screen.findByRole('list');
    const rows = within(list).getAllByRole('listitem').map((row) => row.textContent);
    expect(rows[0]).toMatch(/^Ngân hàng Thành công.+100\.000 VNĐ\+215 Xu$/);
    expect(rows[1]).toBe('Thẻ cào Chờ duyệt—50.000 VNĐ');
    fireEvent.click(screen.getByRole('button', { name: 'Tải lại lịch sử' }));
    await waitFor(() => expect(calls).toBe(2));
    expect(seen.find((r) => r.url === '/payment/history')).toBeTruthy();

    fireEvent.click(screen.getByRole('tab', { name: 'Thẻ Cào' }));
    expect(await screen.findByRole('group', { name: 'Loại thẻ' })).toBeTruthy();
  });

  it('opens the sign-in dialog when the history is refused', async () => {
    const tabs: unknown[] = [];
    const onOpen = (event: Event) => tabs.push((event as CustomEvent).detail?.tab);
    window.addEventListener('open-auth-modal', onOpen);
    renderPage({ 'GET /payment/history': { status: 401, body: { success: false } } }, false);
    fireEvent.click(screen.getByRole('button', { name: 'Lịch Sử' }));
    await screen.findByText('Chưa có giao dịch nào.');
    expect(tabs).toEqual(['login']);
    window.removeEventListener('open-auth-modal', onOpen);
  });
});
