import { cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { expectOneDeleteForDoubleClick } from '../shared/testing/double-click-delete';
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
    await expectOneDeleteForDoubleClick(remove, seen, notices, confirm);
    expect(confirm).toHaveBeenCalledWith('Xoá file này?');
  });
});
