import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { clearNotices, notice } from '../../shared/testing/recorded-notices';
import { fakeAdminApi, type FakeAdminRoutes, type SeenAdminRequest } from '../../shared/testing/fake-admin-api';
import UsersPage from './UsersPage';

vi.mock('../../shared/toast', () => import('../../shared/testing/recorded-notices'));

// Whole pages render slowly on a loaded machine.
vi.setConfig({ testTimeout: 20_000 });

function user(id: number, extra: Record<string, unknown> = {}) {
  return { ID: id, Account: `hiep${id}`, Email: '', Phone: '', nExtPoint: 1, nExtPoint1: id * 1000, nExtPoint2: 0, ...extra };
}

/** A list of `total` users answered page by page. */
function listOf(total: number, rows?: Record<string, unknown>[]): FakeAdminRoutes {
  return {
    'GET /admin/users': (request) => {
      const { page } = request.params as { page: number };
      const all = rows ?? Array.from({ length: total }, (_, i) => user(i + 1));
      return { body: { success: true, users: all.slice((page - 1) * 20, page * 20), total } };
    },
  };
}

async function openPage(routes: FakeAdminRoutes) {
  const seen = fakeAdminApi(routes);
  render(
<UsersPage />,
  );
  await waitFor(() => expect(screen.queryByRole('status', { name: 'Đang tải danh sách users' })).toBeNull());
  return seen;
}

const lists = (seen: SeenAdminRequest[]) => seen.filter((request) => request.method === 'GET').map((request) => request.params);
const rowOf = (account: string) => screen.getByRole('cell', { name: account }).closest('tr') as HTMLElement;
const type = (element: HTMLElement, value: string) => fireEvent.change(element, { target: { value } });

afterEach(() => {
  cleanup();
  clearNotices();
  vi.restoreAllMocks();
});

describe('paging and search', () => {
  it('gives 45 users three pages', async () => {
    const seen = await openPage(listOf(45));
    expect(screen.getByText('Trang 1 / 3 · Tổng 45 users')).toBeTruthy();
    expect((screen.getByRole('button', { name: 'Trang trước' }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(screen.getByRole('button', { name: 'Trang sau' }));
    await screen.findByText('Trang 2 / 3 · Tổng 45 users');
    fireEvent.click(screen.getByRole('button', { name: 'Trang sau' }));
    await screen.findByText('Trang 3 / 3 · Tổng 45 users');
    expect((screen.getByRole('button', { name: 'Trang sau' }) as HTMLButtonElement).disabled).toBe(true);
    expect(screen.getAllByRole('row')).toHaveLength(1 + 5);
    expect(lists(seen)).toEqual([
      { page: 1, limit: 20, q: '' },
      { page: 2, limit: 20, q: '' },
      { page: 3, limit: 20, q: '' },
    ]);
  });

  it('moves back to the last page when a deletion empties the one shown', async () => {
    vi.spyOn(window, 'confirm').mockReturnValue(true);
    let total = 21;
    const seen = await openPage({
      'GET /admin/users': (request) => {
        const { page } = request.params as { page: number };
        const all = Array.from({ length: total }, (_, i) => user(i + 1));
        return { body: { success: true, users: all.slice((page - 1) * 20, page * 20), total } };
      },
      'DELETE /admin/users/hiep21': () => {
        total = 20;
        return { body: { success: true } };
      },
    });
    fireEvent.click(screen.getByRole('button', { name: 'Trang sau' }));
    await screen.findByText('Trang 2 / 2 · Tổng 21 users');
    fireEvent.click(await screen.findByRole('button', { name: 'Xoá hiep21' }));
    await waitFor(() => expect(screen.getAllByRole('row')).toHaveLength(21));
    expect(lists(seen).map((params) => (params as { page: number }).page)).toEqual([1, 2, 2, 1]);
    expect(screen.queryByText(/^Trang /)).toBeNull();
  });

  it('shows no pager for 20 users', async () => {
    await openPage(listOf(20));
    expect(screen.getAllByRole('row')).toHaveLength(21);
    expect(screen.queryByText(/^Trang /)).toBeNull();
    expect(screen.queryByRole('button', { name: 'Trang sau' })).toBeNull();
  });

  it('reloads page 1 with the search text on every keystroke', async () => {
    const seen = await openPage(listOf(45));
    fireEvent.click(screen.getByRole('button', { name: 'Trang sau' }));
    await screen.findByText('Trang 2 / 3 · Tổng 45 users');
    type(screen.getByLabelText('Tìm tài khoản'), 'h');
    type(screen.getByLabelText('Tìm tài khoản'), 'hi');
    await screen.findByText('Trang 1 / 3 · Tổng 45 users');
    expect(lists(seen).slice(2)).toEqual([
      { page: 1, limit: 20, q: 'h' },
      { page: 1, limit: 20, q: 'hi' },
    ]);
  });

  it.each([
    [{ status: 500, body: { message: 'CSDL game mất kết nối' } }, 'CSDL game mất kết nối'],
    [{ body: { success: false } }, 'Không thể tải danh sách users'],
  ])('a failed load (%j) says %s and empties the table', async (answer, text) => {
    await openPage({ 'GET /admin/users': answer });
    await notice('error', text);
    expect(screen.getByText('Chưa có user nào.')).toBeTruthy();
  });

  it('takes a plain list as the rows', async () => {
    await openPage({ 'GET /admin/users': { body: [user(7)] } });
    expect(rowOf('hiep7')).toBeTruthy();
  });
});

describe('rows', () => {
  it('reads the preferred keys, groups digits and counts only the number 1 as active', async () => {
    await openPage(
      listOf(2, [
        { id: 1, account: 'kiem', TienThat: 5000, nExtPoint2: 1234567, status: '1', createdAt: '2026-01-02T03:04:00Z' },
        { ID: 2, Account: 'dao', Email: 'dao@vidu.vn', Phone: '0901234567', Status: 1 },
      ]),
    );
    const cells = within(rowOf('kiem')).getAllByRole('cell').map((cell) => cell.textContent);
    expect(cells.slice(0, 7)).toEqual(['#1', 'kiem', '—', '—', '5.000', '1.234.567', 'Bị khoá']);
    expect(cells[7]).not.toBe('—');
    const other = within(rowOf('dao')).getAllByRole('cell').map((cell) => cell.textContent);
    expect(other.slice(0, 8)).toEqual(['#2', 'dao', 'dao@vidu.vn', '0901234567', '0', '0', 'Hoạt động', '—']);

    fireEvent.click(within(rowOf('kiem')).getByRole('button', { name: 'Sửa kiem' }));
    const dialog = within(screen.getByRole('dialog', { name: 'Sửa User' }));
    expect((dialog.getByLabelText('nExtPoint1') as HTMLInputElement).value).toBe('5000');
    expect((dialog.getByLabelText('Tài khoản') as HTMLInputElement).disabled).toBe(true);
  });
});

describe('the dialog', () => {
  it('checks a new user, creates it and loads again', async () => {
    const seen = await openPage({ ...listOf(0), 'POST /admin/users': { body: { success: true } } });
    expect(screen.getByText('Chưa có user nào.')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Thêm User' }));
    const dialog = within(screen.getByRole('dialog', { name: 'Thêm User' }));
    fireEvent.click(dialog.getByRole('button', { name: 'Lưu' }));
    await notice('error', 'Vui lòng nhập tài khoản');
    type(dialog.getByLabelText('Tài khoản'), 'tieudao');
    fireEvent.click(dialog.getByRole('button', { name: 'Lưu' }));
    await notice('error', 'Vui lòng nhập mật khẩu');
    type(dialog.getByLabelText('Mật khẩu'), 'matkhau-1');
    type(dialog.getByLabelText('nExtPoint2'), '12');
    fireEvent.click(dialog.getByRole('button', { name: 'Lưu' }));
    await notice('success', 'Tạo user thành công');
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(seen.find((request) => request.method === 'POST')!.body).toEqual({
      account: 'tieudao',
      email: '',
      phone: '',
      nExtPoint: 1,
      nExtPoint1: 0,
      nExtPoint2: 12,
      password: 'matkhau-1',
    });
    expect(lists(seen)).toHaveLength(2);
  });

  it('keeps the dialog open with the server\'s reason when a save fails', async () => {
    await openPage({ ...listOf(0), 'POST /admin/users': { status: 409, body: { success: false, message: 'Tài khoản đã tồn tại' } } });
    fireEvent.click(screen.getByRole('button', { name: 'Thêm User' }));
    const dialog = within(screen.getByRole('dialog', { name: 'Thêm User' }));
    type(dialog.getByLabelText('Tài khoản'), 'demo');
    type(dialog.getByLabelText('Mật khẩu'), 'matkhau-1');
    fireEvent.click(dialog.getByRole('button', { name: 'Lưu' }));
    await notice('error', 'Tài khoản đã tồn tại');
    expect(screen.getByRole('dialog', { name: 'Thêm User' })).toBeTruthy();
  });

  it('closes on a press outside the dialog', async () => {
    await openPage(listOf(0));
    fireEvent.click(screen.getByRole('button', { name: 'Thêm User' }));
    fireEvent.mouseDown(screen.getByRole('dialog').parentElement!);
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('stays open for the second press of the double click on Thêm User that opened it', async () => {
    await openPage(listOf(0));
    fireEvent.click(screen.getByRole('button', { name: 'Thêm User' }), { detail: 1 });
    fireEvent.mouseDown(screen.getByRole('dialog').parentElement!, { detail: 2 });
    expect(screen.getByRole('dialog', { name: 'Thêm User' })).toBeTruthy();
  });

  it('edits without a password key, sends a status of 2 as 1 and URL-encodes the account', async () => {
    const seen = await openPage({
      ...listOf(1, [{ ID: 9, Account: 'kiem khach/2', nExtPoint: 2, nExtPoint1: 3 }]),
      'PATCH /admin/users/kiem%20khach%2F2': { body: { success: true } },
    });
    fireEvent.click(screen.getByRole('button', { name: 'Sửa kiem khach/2' }));
    const dialog = within(screen.getByRole('dialog', { name: 'Sửa User' }));
    expect(dialog.getByText('Nếu nhập mật khẩu mới, hệ thống sẽ cập nhật mật khẩu trong DB game.')).toBeTruthy();
    expect(dialog.getByPlaceholderText('Để trống nếu không đổi')).toBe(dialog.getByLabelText('Mật khẩu mới'));
    fireEvent.click(dialog.getByRole('button', { name: 'Lưu' }));
    await notice('success', 'Cập nhật thành công');
    const patch = seen.find((request) => request.method === 'PATCH')!;
    expect(patch.path).toBe('/admin/users/kiem%20khach%2F2');
    expect(patch.body).toEqual({ account: 'kiem khach/2', email: '', phone: '', nExtPoint: 1, nExtPoint1: 3, nExtPoint2: 0 });
  });

  it('locks an account with status 0 and sends a typed password', async () => {
    const seen = await openPage({ ...listOf(1, [user(4)]), 'PATCH /admin/users/hiep4': { body: { success: false, message: 'Không tìm thấy user' } } });
    fireEvent.click(screen.getByRole('button', { name: 'Sửa hiep4' }));
    const dialog = within(screen.getByRole('dialog', { name: 'Sửa User' }));
    fireEvent.change(dialog.getByLabelText('Trạng thái nExtPoint'), { target: { value: '0' } });
    type(dialog.getByLabelText('Mật khẩu mới'), 'moi-123456');
    fireEvent.click(dialog.getByRole('button', { name: 'Lưu' }));
    await notice('error', 'Không tìm thấy user');
    expect(seen.find((request) => request.method === 'PATCH')!.body).toMatchObject({ nExtPoint: 0, password: 'moi-123456' });
  });
});

describe('delete', () => {
  it('asks first, then deletes the URL-encoded account and loads again', async () => {
    const confirm = vi.spyOn(window, 'confirm').mockReturnValueOnce(false).mockReturnValueOnce(true);
    const seen = await openPage({
      ...listOf(1, [{ ID: 3, Account: 'a b' }]),
      'DELETE /admin/users/a%20b': { body: { success: true } },
    });
    fireEvent.click(screen.getByRole('button', { name: 'Xoá a b' }));
    expect(confirm).toHaveBeenLastCalledWith('Xoá user "a b"?');
    expect(seen.filter((request) => request.method === 'DELETE')).toEqual([]);
    fireEvent.click(screen.getByRole('button', { name: 'Xoá a b' }));
    await notice('success', 'Đã xoá');
    expect(seen.filter((request) => request.method === 'DELETE').map((request) => request.path)).toEqual(['/admin/users/a%20b']);
    await waitFor(() => expect(lists(seen)).toHaveLength(2));
  });

  it('asks and deletes once for a double click on Xoá', async () => {
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(true);
    const seen = await openPage({ ...listOf(1, [user(5)]), 'DELETE /admin/users/hiep5': { body: { success: true } } });
    const remove = screen.getByRole('button', { name: 'Xoá hiep5' });
    fireEvent.click(remove);
    fireEvent.click(remove);
    await notice('success', 'Đã xoá');
    expect(confirm).toHaveBeenCalledTimes(1);
    expect(seen.filter((request) => request.method === 'DELETE')).toHaveLength(1);
  });

  it('falls back to the id when a row has no account', async () => {
    vi.spyOn(window, 'confirm').mockReturnValue(true);
    const seen = await openPage({ ...listOf(1, [{ ID: 12 }]), 'DELETE /admin/users/12': { body: { success: false } } });
    fireEvent.click(screen.getByRole('button', { name: 'Xoá —' }));
    await notice('error', 'Không thể xoá');
    expect(seen.some((request) => request.method === 'DELETE' && request.path === '/admin/users/12')).toBe(true);
  });
});
