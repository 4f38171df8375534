import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { expectOneDeleteForDoubleClick } from '../shared/testing/double-click-delete';
import { fakeAdminApi } from '../../shared/testing/fake-admin-api';
import NewsPostsPage from './NewsPostsPage';

const notices = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn() }));
vi.mock('../../shared/toast', () => ({ notifySuccess: notices.success, notifyError: notices.error }));

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  vi.clearAllMocks();
});

const dialog = () => screen.getByRole('dialog');
const POST = { ID: 4, Title: 'Lôi đài', Slug: 'loi-dai', Category: 'su-kien', IsHot: 1, IsActive: 1, Content: '<p>a</p>', createdAt: '' };

describe('NewsPostsPage', { timeout: 15_000 }, () => {
  it('lists posts, and a failed load keeps the list without a notice', async () => {
    fakeAdminApi({ 'GET /admin/news-posts': { body: { success: true, posts: [POST, { ID: 5, Title: 'Bảo trì', Category: 'tin-tuc', IsHot: '1' }] } } });
    render(<NewsPostsPage />);
    const row = (await screen.findByText('Lôi đài')).closest('tr')!;
    expect([...row.querySelectorAll('td')].slice(0, 5).map((td) => td.textContent)).toEqual(['#4', 'Lôi đài', 'su-kien', 'HOT', '—']);
    // Only the number 1 is hot.
    expect(screen.getByText('Bảo trì').closest('tr')!.querySelectorAll('td')[3]?.textContent).toBe('—');
    fakeAdminApi({ 'GET /admin/news-posts': { status: 500, body: {} } });
    fireEvent.click(screen.getByRole('button', { name: 'Tải lại' }));
    await waitFor(() => expect(screen.getByText('Lôi đài')).toBeTruthy());
    expect(notices.error).not.toHaveBeenCalled();
  });

  it('publishes a new post with its defaults and says why a save failed', async () => {
    let answer = { status: 400, body: { success: false, message: 'Slug đã tồn tại' } as unknown };
    const seen = fakeAdminApi({
      'GET /admin/news-posts': { body: [] },
      'POST /admin/news-posts': () => answer,
    });
    render(<NewsPostsPage />);
    await screen.findByText('Chưa có bài viết nào.');
    fireEvent.click(screen.getByRole('button', { name: 'Viết bài' }));
    expect(within(dialog()).getByRole('heading', { name: 'Viết bài mới' })).toBeTruthy();
    fireEvent.change(within(dialog()).getByLabelText('Tiêu đề', { exact: true }), { target: { value: 'Mở máy chủ' } });
    fireEvent.click(within(dialog()).getByLabelText('Tin HOT'));
    fireEvent.click(within(dialog()).getByRole('button', { name: 'Đăng bài' }));
    await waitFor(() => expect(notices.error).toHaveBeenCalledWith('Slug đã tồn tại'));
    answer = { status: 200, body: { success: true } };
    fireEvent.click(within(dialog()).getByRole('button', { name: 'Đăng bài' }));
    await waitFor(() => expect(notices.success).toHaveBeenCalledWith('Lưu thành công'));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(seen.filter((r) => r.method === 'POST').at(-1)?.body).toEqual({
      Title: 'Mở máy chủ', Slug: '', Category: 'tin-tuc', Image: '', Link: '', Description: '', Content: '', IsHot: 1, IsActive: 1,
    });
  });

  it('stores the cover image through the server, and asks for a link first', async () => {
    const seen = fakeAdminApi({
      'GET /admin/news-posts': { body: { posts: [POST] } },
      'POST /admin/news-post-images/link': { body: { success: true, file: { URL: 'uploads/news/c.png' } } },
      'PATCH /admin/news-posts/4': { body: { success: true } },
    });
    render(<NewsPostsPage />);
    fireEvent.click(within((await screen.findByText('Lôi đài')).closest('tr')!).getByRole('button', { name: 'Sửa' }));
    expect(within(dialog()).getByRole('heading', { name: 'Sửa bài viết' })).toBeTruthy();
    fireEvent.click(within(dialog()).getByRole('button', { name: 'Lưu ảnh' }));
    expect(notices.error).toHaveBeenCalledWith('Vui lòng nhập link ảnh');
    const image = within(dialog()).getByLabelText('Hình ảnh (URL)') as HTMLInputElement;
    fireEvent.change(image, { target: { value: '  https://cdn.test/c.png ' } });
    fireEvent.click(within(dialog()).getByRole('button', { name: 'Lưu ảnh' }));
    await waitFor(() => expect(notices.success).toHaveBeenCalledWith('Đã lưu ảnh vào server'));
    expect(seen.find((r) => r.path === '/admin/news-post-images/link')?.body).toEqual({ url: 'https://cdn.test/c.png' });
    expect(image.value).toMatch(/^https?:\/\/[^/]+\/uploads\/news\/c\.png$/);
    fireEvent.click(within(dialog()).getByRole('button', { name: 'Đăng bài' }));
    await waitFor(() => expect(notices.success).toHaveBeenCalledWith('Lưu thành công'));
    expect(seen.find((r) => r.method === 'PATCH')?.body).toMatchObject({ ID: 4, Slug: 'loi-dai', Image: image.value });
  });

  it('deletes after the confirmation naming the post', async () => {
    const seen = fakeAdminApi({
      'GET /admin/news-posts': { body: { posts: [POST] } },
      'DELETE /admin/news-posts/4': { status: 403, body: { success: false } },
    });
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(true);
    render(<NewsPostsPage />);
    fireEvent.click(within((await screen.findByText('Lôi đài')).closest('tr')!).getByRole('button', { name: 'Xoá' }));
    await waitFor(() => expect(notices.error).toHaveBeenCalledWith('Không thể xoá'));
    expect(confirm).toHaveBeenCalledWith('Xoá bài "Lôi đài"?');
    expect(seen.some((r) => r.method === 'DELETE')).toBe(true);
  });

  it('asks and deletes once for a double click on Xoá', async () => {
    const seen = fakeAdminApi({
      'GET /admin/news-posts': { body: { posts: [POST] } },
      'DELETE /admin/news-posts/4': { body: { success: true } },
    });
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(true);
    render(<NewsPostsPage />);
    const remove = within((await screen.findByText('Lôi đài')).closest('tr')!).getByRole('button', { name: 'Xoá' });
    await expectOneDeleteForDoubleClick(remove, seen, notices, confirm);
  });
});
