import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { fakeAdminApi } from '../../shared/testing/fake-admin-api';
import FilesPage from './FilesPage';

const notices = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn() }));
vi.mock('../../shared/toast', () => ({ notifySuccess: notices.success, notifyError: notices.error }));

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  vi.clearAllMocks();
});

describe('FilesPage', { timeout: 15_000 }, () => {
  it('asks and deletes once for a double click on a file\'s delete', async () => {
    const seen = fakeAdminApi({
      'GET /admin/files': { body: { files: [{ ID: 9, Name: 'ghi-chu.txt', Size: 8, Path: '/uploads/ghi-chu.txt' }] } },
      'DELETE /admin/files/9': { body: { success: true } },
    });
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(true);
    render(<FilesPage />);
    const remove = await screen.findByRole('button', { name: 'Xoá ghi-chu.txt' });
    fireEvent.click(remove);
    fireEvent.click(remove);
    await waitFor(() => expect(notices.success).toHaveBeenCalledWith('Đã xoá'));
    expect(confirm).toHaveBeenCalledTimes(1);
    expect(confirm).toHaveBeenCalledWith('Xoá file này?');
    expect(seen.filter((r) => r.method === 'DELETE')).toHaveLength(1);
    expect(notices.error).not.toHaveBeenCalled();
  });
});
