import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { BANNER_TABLE } from './banner-table';
import { expectOneDeleteForDoubleClick } from '../shared/testing/double-click-delete';
import { fakeAdminApi } from '../../shared/testing/fake-admin-api';
import { RecordTable } from '../shared/record-table/RecordTable';

const notices = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn() }));
vi.mock('../../shared/toast', () => ({ notifySuccess: notices.success, notifyError: notices.error }));

afterEach(() => {
  cleanup();
  vi.clearAllMocks();
});

const dialog = () => screen.getByRole('dialog');

describe('RecordTable', { timeout: 15_000 }, () => {
  it('shows a plain-list reply, "✓" for the text "1" and "—" for a missing image', async () => {
    fakeAdminApi({
      'GET /admin/news-banners': {
        body: [
          { ID: 1, Title: 'Tết', Image: '', Link: '/a', SortOrder: 2, IsActive: '1' },
          { ID: 2, Title: 'Hè', Image: 'https://p.test/b.png', Link: '', SortOrder: 3, IsActive: 0 },
          { ID: 3, Title: 'Thu', Image: 'uploads/demo/c.svg', IsActive: 1 },
        ],
      },
    });
    render(<RecordTable config={BANNER_TABLE} />);
    const first = (await screen.findByText('Tết')).closest('tr')!;
    expect([...first.querySelectorAll('td')].slice(0, 5).map((cell) => cell.textContent)).toEqual(['Tết', '—', '/a', '2', '✓']);
    const second = screen.getByText('Hè').closest('tr')!;
    expect(second.querySelector('img')?.getAttribute('src')).toBe('https://p.test/b.png');
    const third = screen.getByText('Thu').closest('tr')!;
    expect(third.querySelector('img')?.getAttribute('src')).toMatch(/^https?:\/\/[^/]+\/uploads\/demo\/c\.svg$/);
    expect(within(second).getByText('✗')).toBeTruthy();
    expect(screen.getByRole('heading', { name: 'Quản lý banner' })).toBeTruthy();
  });

  it('sends an edited number as text and untouched defaults as numbers', async () => {
    const seen = fakeAdminApi({
      'GET /admin/news-banners': { body: { success: true, list: [] } },
      'POST /admin/news-banners': { body: { success: true } },
    });
    render(<RecordTable config={BANNER_TABLE} />);
    await screen.findByText('Chưa có dữ liệu.');
    fireEvent.click(screen.getByRole('button', { name: 'Thêm' }));
    expect(within(dialog()).getByRole('heading', { name: 'Thêm Banner' })).toBeTruthy();
    fireEvent.change(within(dialog()).getByLabelText('URL hình ảnh'), { target: { value: '/images/a.png' } });
    fireEvent.click(within(dialog()).getByRole('button', { name: 'Lưu' }));
    await waitFor(() => expect(notices.success).toHaveBeenCalledWith('Lưu thành công'));
    fireEvent.click(screen.getByRole('button', { name: 'Thêm' }));
    fireEvent.change(within(dialog()).getByLabelText('Thứ tự'), { target: { value: '5' } });
    fireEvent.click(within(dialog()).getByRole('button', { name: 'Lưu' }));
    await waitFor(() => expect(notices.success).toHaveBeenCalledTimes(2));
    expect(seen.filter((r) => r.method === 'POST').map((r) => r.body)).toEqual([
      { IsActive: 1, SortOrder: 0, Image: '/images/a.png' },
      { IsActive: 1, SortOrder: '5' },
    ]);
  });

  it('announces a failed load and deletes after confirmation', async () => {
    fakeAdminApi({ 'GET /admin/news-banners': { status: 500, body: {} } });
    render(<RecordTable config={BANNER_TABLE} />);
    await waitFor(() => expect(notices.error).toHaveBeenCalledWith('Không thể tải Banner'));

    const seen = fakeAdminApi({
      'GET /admin/news-banners': { body: { list: [{ id: 3, Title: 'Thu' }] } },
      'DELETE /admin/news-banners/3': { status: 500, body: {} },
    });
    fireEvent.click(screen.getByRole('button', { name: 'Tải lại' }));
    const row = (await screen.findByText('Thu')).closest('tr')!;
    vi.spyOn(window, 'confirm').mockReturnValue(true);
    fireEvent.click(within(row).getByRole('button', { name: 'Xoá' }));
    await waitFor(() => expect(notices.error).toHaveBeenCalledWith('Không thể xoá'));
    expect(window.confirm).toHaveBeenCalledWith('Xoá mục này?');
    expect(seen.some((r) => r.method === 'DELETE' && r.path === '/admin/news-banners/3')).toBe(true);
  });

  it('keeps the dialog a double click on Thêm opened; a single press outside closes it', async () => {
    fakeAdminApi({ 'GET /admin/news-banners': { body: [] } });
    render(<RecordTable config={BANNER_TABLE} />);
    await screen.findByText('Chưa có dữ liệu.');
    fireEvent.mouseDown(screen.getByRole('button', { name: 'Thêm' }), { detail: 1 });
    fireEvent.click(screen.getByRole('button', { name: 'Thêm' }), { detail: 1 });
    // The second press of the double click lands outside the dialog now open.
    const outside = dialog().parentElement!;
    fireEvent.mouseDown(outside, { detail: 2 });
    expect(within(dialog()).getByRole('heading', { name: 'Thêm Banner' })).toBeTruthy();
    fireEvent.mouseDown(outside, { detail: 1 });
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('asks and deletes once for a double click on Xoá', async () => {
    const seen = fakeAdminApi({
      'GET /admin/news-banners': { body: [{ ID: 7, Title: 'Tết' }] },
      'DELETE /admin/news-banners/7': { body: { success: true } },
    });
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(true);
    render(<RecordTable config={BANNER_TABLE} />);
    const remove = within((await screen.findByText('Tết')).closest('tr')!).getByRole('button', { name: 'Xoá' });
    await expectOneDeleteForDoubleClick(remove, seen, notices, confirm);
  });

  it('asks the server once for a double click on reload', async () => {
    const seen = fakeAdminApi({ 'GET /admin/news-banners': { body: [{ ID: 1, Title: 'Tết' }] } });
    render(<RecordTable config={BANNER_TABLE} />);
    await screen.findByText('Tết');
    const reload = screen.getByRole('button', { name: 'Tải lại' }) as HTMLButtonElement;
    fireEvent.click(reload);
    fireEvent.click(reload);
    await screen.findByText('Tết');
    await waitFor(() => expect(reload.disabled).toBe(false));
    expect(seen).toHaveLength(2);
  });
});
