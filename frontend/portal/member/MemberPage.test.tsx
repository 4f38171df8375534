import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { MemoryRouter } from 'react-router-dom';
import { describe, expect, it } from 'vitest';

import { AuthProvider } from '../../shared/session/AuthProvider';
import { fakePlayerApi, type FakeRoutes } from '../../shared/testing/fake-api';
import { preparePageTests } from '../../shared/testing/page-tests';
import { ToastArea } from '../../shared/toast';
import MemberPage from './MemberPage';

preparePageTests();

const USER = { Account: 'hiep', Email: 'cu@vidu.vn', Status: 1, TienThat: 125000, createdAt: '2026-01-02T03:04:05Z' };

function renderPage(routes: FakeRoutes, signedIn = true) {
  if (signedIn) window.localStorage.setItem('token', 'T');
  const seen = fakePlayerApi({ 'GET /auth/me': { body: { success: true, user: USER } }, ...routes });
  render(
    <MemoryRouter initialEntries={['/member']}>
      <AuthProvider>
        <MemberPage />
        <ToastArea />
      </AuthProvider>
    </MemoryRouter>,
  );
  return seen;
}

describe('MemberPage', () => {
  it('signed out: asks to sign in, opens the dialog, and sends no profile request', async () => {
    const tabs: unknown[] = [];
    const onOpen = (event: Event) => tabs.push((event as CustomEvent).detail?.tab);
    window.addEventListener('open-auth-modal', onOpen);
    const seen = renderPage({}, false);
    await screen.findByRole('heading', { name: 'Yêu cầu đăng nhập' });
    expect(screen.getByText('Vui lòng đăng nhập để truy cập trang thành viên.')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Đăng nhập ngay' }));
    expect(tabs).toEqual(['login']);
    expect(seen).toEqual([]);
    window.removeEventListener('open-auth-modal', onOpen);
  });

  it('shows the account card and the quick links', async () => {
    renderPage({});
    await screen.findByRole('heading', { level: 1, name: 'hiep' });
    expect(screen.getByText('H')).toBeTruthy();
    expect(screen.getByText(/^Thành viên từ .*02\/01\/2026/)).toBeTruthy();
    expect(screen.getByText('125.000 VNĐ')).toBeTruthy();
    expect(screen.getByText('Hoạt động').className).toContain('active');
    expect(screen.getByRole('link', { name: 'Nạp tiền' }).getAttribute('href')).toBe('/nap-tien');
    expect(screen.getByRole('link', { name: 'Games' }).getAttribute('href')).toBe('/tai-game');
  });

  it('shows a locked account and missing values', async () => {
    fakePlayerApi({});
    renderPage({ 'GET /auth/me': { body: { success: true, user: { Account: '', Status: 0 } } } });
    await screen.findByText('Bị khoá');
    expect(screen.getByText('U')).toBeTruthy();
    expect(screen.getByText('Thành viên từ —')).toBeTruthy();
    const tiles = screen.getAllByRole('definition').map((d) => d.textContent);
    expect(tiles).toEqual(['0 VNĐ', '—', 'Bị khoá']);
  });

  it('saves the fields as typed, empties the secrets and shows the reloaded e-mail', async () => {
    let email = USER.Email;
    const seen = renderPage({
      'GET /auth/me': () => ({ body: { success: true, user: { ...USER, Email: email } } }),
      'PATCH /user/profile': (config) => {
        email = JSON.parse(String(config.data)).email.trim();
        return { body: { success: true, message: 'Cập nhật thành công' } };
      },
    });
    const mail = await screen.findByLabelText<HTMLInputElement>('Email');
    expect(mail.value).toBe('cu@vidu.vn');
    fireEvent.change(mail, { target: { value: 'moi@vidu.vn' } });
    fireEvent.change(screen.getByLabelText('SĐT xác nhận'), { target: { value: '0901' } });
    const save = screen.getByRole('button', { name: 'Lưu thay đổi' });
    fireEvent.click(save);
    fireEvent.click(save);
    await screen.findByText('Cập nhật thành công');
    await waitFor(() => expect(mail.value).toBe('moi@vidu.vn'));
    expect(screen.getByLabelText<HTMLInputElement>('SĐT xác nhận').value).toBe('');
    expect(seen.filter((r) => r.method === 'PATCH').map((r) => r.body)).toEqual([
      { email: 'moi@vidu.vn', phoneKey: '0901', password1: '', password2: '' },
    ]);
    expect(within(screen.getAllByRole('definition')[1]!).getByText('moi@vidu.vn')).toBeTruthy();
  });

  it.each([
    [{ body: { success: false, message: 'Số điện thoại xác nhận không đúng' } }, 'Số điện thoại xác nhận không đúng'],
    [{ body: { success: false } }, 'Cập nhật thất bại'],
    [{ status: 400, body: { success: false, message: 'Email không hợp lệ' } }, 'Email không hợp lệ'],
    [{ status: 500, body: {} }, 'Có lỗi xảy ra'],
  ])('keeps the typed values when a save answers %j', async (answer, text) => {
    renderPage({ 'PATCH /user/profile': answer });
    // The form resets from the user record once it arrives: type after that.
    await screen.findByRole('heading', { level: 1, name: 'hiep' });
    const pass = await screen.findByLabelText<HTMLInputElement>('Pass 1');
    fireEvent.change(pass, { target: { value: 'matkhau-moi' } });
    fireEvent.click(screen.getByRole('button', { name: 'Lưu thay đổi' }));
    await screen.findByText(text);
    expect(pass.value).toBe('matkhau-moi');
  });

  it('signs out in place, once for a double click', async () => {
    const seen = renderPage({ 'POST /auth/logout': { body: { success: true } } });
    await screen.findByRole('heading', { level: 1, name: 'hiep' });
    const signOut = screen.getByRole('button', { name: 'Đăng xuất' });
    fireEvent.click(signOut);
    fireEvent.click(signOut);
    await screen.findByRole('heading', { name: 'Yêu cầu đăng nhập' });
    expect(seen.filter((request) => request.method === 'POST' && request.url === '/auth/logout')).toHaveLength(1);
    expect(window.localStorage.getItem('token')).toBeNull();
  });
});
