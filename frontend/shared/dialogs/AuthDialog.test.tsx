import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router-dom';
import { afterEach, describe, expect, it } from 'vitest';

import { AuthProvider } from '../session/AuthProvider';
import { openAuthModal, type AuthTab } from '../api/auth-modal-event';
import { WebSettingProvider } from '../settings/WebSettingProvider';
import { fakePlayerApi, type FakeRoutes, type SeenRequest } from '../testing/fake-api';
import { AuthDialog } from './AuthDialog';

function Where() {
  return <p data-testid="path">{useLocation().pathname}</p>;
}

async function openDialog(settings: Record<string, string>, routes: FakeRoutes = {}, tab: AuthTab = 'login') {
  const seen = fakePlayerApi({ 'GET /web-setting': { body: { success: true, settings } }, ...routes });
  render(
    <MemoryRouter initialEntries={['/tai-game']}>
      <WebSettingProvider>
        <AuthProvider>
          <Routes>
            <Route path="*" element={<Where />} />
          </Routes>
          <AuthDialog />
        </AuthProvider>
      </WebSettingProvider>
    </MemoryRouter>,
  );
  await waitFor(() => expect(seen.some((r) => r.url === '/web-setting')).toBe(true));
  await act(async () => openAuthModal(tab));
  // The dialog's code loads with the first order to open it.
  await screen.findByRole('dialog');
  return seen;
}

const requestsBeyondSettings = (seen: SeenRequest[]) => seen.filter((r) => r.url !== '/web-setting');

afterEach(() => {
  cleanup();
  window.localStorage.clear();
});

describe('AuthDialog', () => {
  it('stays hidden until asked', () => {
    fakePlayerApi({});
    render(
      <MemoryRouter>
        <WebSettingProvider>
          <AuthProvider>
            <AuthDialog />
          </AuthProvider>
        </WebSettingProvider>
      </MemoryRouter>,
    );
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it.each([['pavlek3', 'PavLek3'], ['secret9', ' SECRET9 ']])(
    'typing the console key %s as the account moves to the console sign-in without a request',
    async (key, typed) => {
      const seen = await openDialog({ admin_secure_key: key });
      fireEvent.change(screen.getByLabelText('Tài khoản'), { target: { value: typed } });
      await waitFor(() => expect(screen.getByTestId('path').textContent).toBe('/adminManager/login'));
      expect(screen.queryByRole('dialog')).toBeNull();
      expect(requestsBeyondSettings(seen)).toEqual([]);
    },
  );

  it('signs in with account and password, stores the token and closes', async () => {
    const seen = await openDialog(
      {},
      {
        'POST /auth/login': { body: { success: true, token: 'T1', refreshToken: 'R1' } },
        'GET /auth/me': { body: { success: true, user: { Account: 'hiep' } } },
      },
    );
    fireEvent.change(screen.getByLabelText('Tài khoản'), { target: { value: 'hiep' } });
    fireEvent.change(screen.getByLabelText('Mật khẩu'), { target: { value: 'matkhau1' } });
    fireEvent.click(screen.getByRole('button', { name: 'Đăng Nhập' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(requestsBeyondSettings(seen)).toEqual([
      { method: 'POST', url: '/auth/login', body: { account: 'hiep', password: 'matkhau1' } },
      { method: 'GET', url: '/auth/me', body: undefined },
    ]);
    expect(window.localStorage.getItem('token')).toBe('T1');
  });

  it.each([
    [{ status: 200, body: { success: false, message: 'Sai mật khẩu' } }, 'Sai mật khẩu'],
    [{ status: 200, body: { success: false } }, 'Đăng nhập thất bại'],
    [{ status: 500, body: { message: 'Máy chủ bận' } }, 'Máy chủ bận'],
    // A 401 also orders the dialog open (the session ends): the reason stays.
    [{ status: 401, body: { success: false, message: 'Sai tài khoản hoặc mật khẩu' } }, 'Sai tài khoản hoặc mật khẩu'],
    [{ status: 502, body: 'Bad gateway' }, 'Không thể kết nối hệ thống'],
  ])('a refused sign-in %j shows %j and stays open', async (answer, text) => {
    await openDialog({}, { 'POST /auth/login': answer });
    fireEvent.change(screen.getByLabelText('Tài khoản'), { target: { value: 'hiep' } });
    fireEvent.change(screen.getByLabelText('Mật khẩu'), { target: { value: 'x' } });
    fireEvent.click(screen.getByRole('button', { name: 'Đăng Nhập' }));
    expect(await screen.findByRole('alert')).toHaveProperty('textContent', text);
    expect(screen.getByRole('dialog')).toBeTruthy();
  });

  it('with registration closed (in capitals) hides the register tab and answers a register request with sign-in', async () => {
    await openDialog({ registration_enabled: 'FALSE' }, {}, 'register');
    expect(screen.getByRole('heading', { name: 'Đăng nhập' })).toBeTruthy();
    expect(screen.getAllByRole('tab').map((tab) => tab.textContent)).toEqual(['Đăng nhập']);
    expect(screen.getByText('Đăng ký tài khoản đang tạm đóng.')).toBeTruthy();
    expect(screen.queryByLabelText('Email')).toBeNull();
  });

  it('registers, then switches to sign-in keeping the fields', async () => {
    const seen = await openDialog({}, { 'POST /auth/register': { body: { success: true } } }, 'register');
    expect(screen.getByRole('heading', { name: 'Đăng ký' })).toBeTruthy();
    fireEvent.change(screen.getByLabelText('Tài khoản'), { target: { value: 'moi1' } });
    fireEvent.change(screen.getByLabelText('Mật khẩu'), { target: { value: 'matkhau1' } });
    fireEvent.change(screen.getByLabelText('Email'), { target: { value: 'moi1@vidu.vn' } });
    fireEvent.change(screen.getByLabelText('Số điện thoại'), { target: { value: '0901' } });
    fireEvent.click(screen.getByRole('button', { name: 'Đăng Ký' }));
    await waitFor(() => expect(screen.getByRole('heading', { name: 'Đăng nhập' })).toBeTruthy());
    expect(requestsBeyondSettings(seen)[0]?.body).toEqual({
      account: 'moi1',
      password: 'matkhau1',
      email: 'moi1@vidu.vn',
      phone: '0901',
    });
    expect(screen.getByLabelText<HTMLInputElement>('Tài khoản').value).toBe('moi1');
  });

  it('hides the console link when the setting says so, and closes on the backdrop only', async () => {
    await openDialog({ show_admin_login_url: 'False' });
    expect(screen.queryByRole('link', { name: 'Đăng nhập Admin Panel →' })).toBeNull();
    fireEvent.click(screen.getByRole('dialog'));
    expect(screen.getByRole('dialog')).toBeTruthy();
    fireEvent.click(screen.getByTestId('auth-backdrop'));
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});
