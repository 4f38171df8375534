import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { Outlet, RouterProvider, createMemoryRouter } from 'react-router-dom';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { setAdminTransportForTests } from '../../shared/admin-session/admin-api';
import { Providers } from '../../shared/Providers';
import { fakeAdminApi, recordDocumentMoves } from '../../shared/testing/fake-admin-api';
import { fakePlayerApi } from '../../shared/testing/fake-api';
import { AdminLayout } from './AdminLayout';

function renderConsole(path: string) {
  const router = createMemoryRouter(
    [
      {
        element: (
          <Providers>
            <Outlet />
          </Providers>
        ),
        children: [
          { path: '/adminManager/login', element: <h1>sign-in</h1> },
          {
            element: <AdminLayout />,
            children: [
              { path: '/adminManager/users', element: <h1>users</h1> },
              { path: '/adminManager/news-posts', element: <h1>posts</h1> },
            ],
          },
        ],
      },
    ],
    { initialEntries: [path] },
  );
  const view = render(<RouterProvider router={router} />);
  return { router, container: view.container };
}

let loads: string[];

beforeEach(() => {
  window.localStorage.clear();
  fakePlayerApi({ 'GET /web-setting': { body: { success: true, settings: { site_name: 'Thiên Kiếm' } } } });
  loads = recordDocumentMoves();
});

afterEach(() => {
  cleanup();
  setAdminTransportForTests(null);
  vi.restoreAllMocks();
});

describe('AdminLayout', () => {
  it('without a session shows a spinner, then replaces the route by the sign-in page', async () => {
    fakeAdminApi({});
    const { router } = renderConsole('/adminManager/users');
    expect(screen.getByLabelText('Đang tải').getAttribute('role')).toBe('status');
    await screen.findByText('sign-in');
    expect(router.state.location.pathname).toBe('/adminManager/login');
    expect(router.state.historyAction).toBe('REPLACE');
    expect(screen.queryByText('users')).toBeNull();
  });

  it('for an operator shows sidebar, title, date and the page; sign-out loads the sign-in page', async () => {
    window.localStorage.setItem('admin_token', 't');
    const seen = fakeAdminApi({
      'GET /admin/me': { body: { success: true, admin: { id: 1 } } },
      'POST /admin/logout': { body: { success: true } },
    });
    const { container } = renderConsole('/adminManager/news-posts');
    await screen.findByText('posts');
    expect(container.querySelector('.console-header h2')?.textContent).toBe('Quản lý Bài viết');
    expect(container.querySelector('.console-header__date')?.textContent).toMatch(/^Thứ|^Chủ Nhật/);
    await screen.findByText('Thiên Kiếm Admin');
    expect(screen.getByText('v1.0.0')).toBeTruthy();
    expect(screen.getByText('Đang đăng nhập').nextElementSibling?.textContent).toBe('admin');
    expect(screen.getByText('Bài viết').closest('a')!.getAttribute('aria-current')).toBe('page');
    expect(screen.getByText('Dashboard').closest('a')!.getAttribute('aria-current')).toBeNull();
    expect(screen.getByText('Nội dung').className).toContain('is-active');
    expect(screen.getByText('Quay lại trang chủ').closest('a')!.getAttribute('href')).toBe('/');

    // A double click signs out once: a second POST would be refused and
    // start a refresh with the token the first has ended.
    fireEvent.click(screen.getByText('Đăng xuất'));
    fireEvent.click(screen.getByText('Đăng xuất'));
    await vi.waitFor(() => expect(loads).toEqual(['/adminManager/login']));
    expect(seen.filter((request) => request.path === '/admin/logout')).toHaveLength(1);
    expect(seen.filter((request) => request.path === '/admin/refresh')).toEqual([]);
    expect(window.localStorage.getItem('admin_token')).toBeNull();
  });
});
