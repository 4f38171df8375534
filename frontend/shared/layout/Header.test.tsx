import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { MemoryRouter } from 'react-router-dom';
import { afterEach, describe, expect, it } from 'vitest';

import { playerApi } from '../api/player-client';
import { SiteMetaSync } from '../meta/SiteMetaSync';
import { AuthProvider } from '../session/AuthProvider';
import { WebSettingProvider } from '../settings/WebSettingProvider';
import { fakePlayerApi, type FakeRoutes } from '../testing/fake-api';
import { Footer } from './Footer';
import { Header } from './Header';

function renderFrame(settings: Record<string, string>, routes: FakeRoutes = {}, path = '/nap-tien') {
  const seen = fakePlayerApi({ 'GET /web-setting': { body: { success: true, settings } }, ...routes });
  render(
    <MemoryRouter initialEntries={[path]}>
      <WebSettingProvider>
        <AuthProvider>
          <Header />
          <Footer />
          <SiteMetaSync />
        </AuthProvider>
      </WebSettingProvider>
    </MemoryRouter>,
  );
  return seen;
}

afterEach(() => {
  cleanup();
  window.localStorage.clear();
  document.title = '';
});

describe('Header and Footer', () => {
  it('show only the social links that are set, in order, opening a new window', async () => {
    renderFrame({ link_zalo: 'https://zalo.example/x', link_facebook: '#', link_youtube: '', link_tiktok: 'https://tt.example' });
    const header = screen.getByRole('banner');
    await waitFor(() => expect(within(header).getAllByRole('link', { name: /Zalo|TikTok/ })).toHaveLength(2));
    const zalo = within(header).getByRole('link', { name: 'Zalo' });
    expect(zalo.getAttribute('target')).toBe('_blank');
    expect(zalo.getAttribute('rel')).toContain('noreferrer');
    expect(zalo.getAttribute('title')).toBe('Zalo');
    expect(within(header).queryByRole('link', { name: 'Facebook' })).toBeNull();
    expect(within(screen.getByRole('contentinfo')).getAllByRole('link').map((a) => a.getAttribute('aria-label'))).toEqual([
      'Zalo',
      'TikTok',
    ]);
  });

  it('show no social link whose address would run in the page', async () => {
    renderFrame({
      link_zalo: 'javascript:alert(document.cookie)',
      link_facebook: 'data:text/html,<script>alert(1)</script>',
      link_youtube: ' JavaScript:alert(1)',
      link_tiktok: ' https://tt.example ',
    });
    const header = screen.getByRole('banner');
    await waitFor(() => expect(within(header).getAllByRole('link', { name: /Zalo|Facebook|YouTube|TikTok/ })).toHaveLength(1));
    expect(within(header).getByRole('link', { name: 'TikTok' }).getAttribute('href')).toBe('https://tt.example');
    expect(document.querySelector('a[href^="javascript" i], a[href^="data" i], a[href^=" " i]')).toBeNull();
  });

  it('numbers the main navigation and marks the exact route active', async () => {
    renderFrame({});
    const nav = screen.getByRole('navigation', { name: 'Điều hướng chính' });
    expect(within(nav).getAllByRole('link').map((a) => a.textContent)).toEqual(['01Khám phá', '02Nạp tiền', '03Games']);
    expect(within(nav).getByRole('link', { current: 'page' }).textContent).toBe('02Nạp tiền');
    const mobile = screen.getByRole('navigation', { name: 'Điều hướng di động' });
    expect(within(mobile).getAllByRole('link').map((a) => a.textContent)).toEqual(['Khám phá', 'Nạp tiền', 'Games']);
  });

  it('name the site "Tavrin" when the setting is blank, and keep the head description', async () => {
    const meta = document.createElement('meta');
    meta.name = 'description';
    meta.content = 'Cổng vào thế giới game của bạn.';
    document.head.append(meta);
    renderFrame({ site_name: '   ', site_description: '  ' });
    await waitFor(() => expect(document.title).toBe('Tavrin'));
    expect(screen.getByRole('link', { name: 'Tavrin' }).getAttribute('href')).toBe('/');
    expect(screen.getByRole('contentinfo').textContent).toContain(`© ${new Date().getFullYear()} Tavrin`);
    expect(screen.getByRole('contentinfo').textContent).toContain('Nơi hành trình mới bắt đầu.');
    expect(meta.content).toBe('Cổng vào thế giới game của bạn.');
    meta.remove();
  });

  it('follow the site name and description', async () => {
    const meta = document.createElement('meta');
    meta.name = 'description';
    document.head.append(meta);
    renderFrame({ site_name: ' Kiếm Hiệp ', site_description: ' Một thế giới mới ' });
    await waitFor(() => expect(document.title).toBe('Kiếm Hiệp'));
    expect(meta.content).toBe('Một thế giới mới');
    expect(screen.getByRole('contentinfo').textContent).toContain('© ');
    meta.remove();
  });

  it('open the sign-in dialog when signed out', async () => {
    renderFrame({});
    const tabs: unknown[] = [];
    const onOpen = (event: Event) => tabs.push((event as CustomEvent).detail?.tab);
    window.addEventListener('open-auth-modal', onOpen);
    fireEvent.click(screen.getByRole('button', { name: 'Đăng nhập' }));
    expect(tabs).toEqual(['login']);
    window.removeEventListener('open-auth-modal', onOpen);
  });

  it('show the signed-in player, and sign out on a 401 from any request', async () => {
    window.localStorage.setItem('token', 'T1');
    renderFrame(
      {},
      {
        'GET /auth/me': { body: { success: true, user: { Account: 'hiep' } } },
        'GET /payment/history': { status: 401, body: { success: false } },
      },
    );
    const member = await screen.findByRole('link', { name: 'hiep' });
    expect(member.getAttribute('href')).toBe('/member');
    expect(screen.getByRole('button', { name: 'Đăng xuất' })).toBeTruthy();

    await act(async () => {
      await playerApi().get('/payment/history').catch(() => undefined);
    });
    expect(screen.queryByRole('link', { name: 'hiep' })).toBeNull();
    expect(screen.getByRole('button', { name: 'Đăng nhập' })).toBeTruthy();
    expect(window.localStorage.getItem('token')).toBeNull();
  });

  it('sign out through the server and forget the tokens even when it fails', async () => {
    window.localStorage.setItem('token', 'T1');
    const seen = renderFrame(
      {},
      {
        'GET /auth/me': { body: { success: true, user: { Account: 'hiep' } } },
        'POST /auth/logout': { status: 500, body: {} },
      },
    );
    fireEvent.click(await screen.findByRole('button', { name: 'Đăng xuất' }));
    await waitFor(() => expect(screen.getByRole('button', { name: 'Đăng nhập' })).toBeTruthy());
    expect(seen.map((r) => `${r.method} ${r.url}`)).toContain('POST /auth/logout');
    expect(window.localStorage.getItem('token')).toBeNull();
  });
});
