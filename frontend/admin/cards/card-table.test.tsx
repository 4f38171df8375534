import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { CARD_TABLE } from './card-table';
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
  it('edits a row with PATCH on its id and shows the reply message on failure', async () => {
    const seen = fakeAdminApi({
      'GET /admin/cards': { body: { success: true, list: [{ ID: 7, cardName: 'Thẻ Kim Phượng', cardKey: 'KIMPHUONG', rate: 80, status: '1' }] } },
      'PATCH /admin/cards/7': { status: 400, body: { success: false, message: 'Mã thẻ đã tồn tại' } },
    });
    render(<RecordTable config={CARD_TABLE} />);
    const row = (await screen.findByText('Thẻ Kim Phượng')).closest('tr')!;
    expect(within(row).getByText('Bảo trì')).toBeTruthy();
    fireEvent.click(within(row).getByRole('button', { name: 'Sửa' }));
    expect(within(dialog()).getByRole('heading', { name: 'Sửa Thẻ cào' })).toBeTruthy();
    fireEvent.change(within(dialog()).getByLabelText('Trạng thái'), { target: { value: '0' } });
    fireEvent.click(within(dialog()).getByRole('button', { name: 'Lưu' }));
    await waitFor(() => expect(notices.error).toHaveBeenCalledWith('Mã thẻ đã tồn tại'));
    expect(seen.at(-1)?.body).toEqual({ ID: 7, cardName: 'Thẻ Kim Phượng', cardKey: 'KIMPHUONG', rate: 80, status: '0' });
    expect(screen.getByRole('dialog')).toBeTruthy();
  });

  it('starts a new card type at rate 100 and "Hoạt động"', async () => {
    fakeAdminApi({ 'GET /admin/cards': { body: { list: [] } } });
    render(<RecordTable config={CARD_TABLE} />);
    await screen.findByText('Chưa có dữ liệu.');
    fireEvent.click(screen.getByRole('button', { name: 'Thêm' }));
    expect((within(dialog()).getByLabelText('Tỷ lệ thực nhận (%)') as HTMLInputElement).value).toBe('100');
    const status = within(dialog()).getByLabelText('Trạng thái') as HTMLSelectElement;
    expect(status.selectedOptions[0]?.textContent).toBe('Hoạt động');
  });
});
