import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';

import { fakeAdminApi } from '../../shared/testing/fake-admin-api';
import LogsPage from './LogsPage';

afterEach(cleanup);

describe('LogsPage', { timeout: 15_000 }, () => {
  it('searches on every keystroke with the text typed so far and shows the last answer', async () => {
    const seen = fakeAdminApi({
      'GET /admin/logs': (config) => ({
        body: {
          success: true,
          logs: [{ ID: 1, createdAt: '2026-12-15T07:00:00Z', UserID: 5, action: 'login', Message: `q=${String((config.params as { q: unknown }).q)}` }],
        },
      }),
    });
    render(<LogsPage />);
    await screen.findByText('q=');
    const box = screen.getByPlaceholderText('Tìm log...');
    for (const typed of ['l', 'lo', 'log']) fireEvent.change(box, { target: { value: typed } });
    await screen.findByText('q=log');
    expect(seen.map((r) => (r.params as { q: string }).q)).toEqual(['', 'l', 'lo', 'log']);
    expect(screen.getByText('5').className).toContain('ck-mono');
    expect(screen.getByText('login')).toBeTruthy();
  });

  it('reads actor "system" and detail "—" when missing, and says so when empty', async () => {
    fakeAdminApi({ 'GET /admin/logs': { body: [{ Action: 'boot' }] } });
    render(<LogsPage />);
    await screen.findByText('system');
    expect(screen.getByText('—', { selector: '.ck-one-line' })).toBeTruthy();
    fakeAdminApi({ 'GET /admin/logs': { body: { logs: [] } } });
    fireEvent.click(screen.getByRole('button', { name: 'Tải lại' }));
    await waitFor(() => expect(screen.getByText('Chưa có log.')).toBeTruthy());
  });

  it('asks the server once for a double click on reload, and offers reload again afterwards', async () => {
    const seen = fakeAdminApi({ 'GET /admin/logs': { body: { logs: [{ ID: 1, Action: 'login' }] } } });
    render(<LogsPage />);
    const reload = screen.getByRole('button', { name: 'Tải lại' }) as HTMLButtonElement;
    await waitFor(() => expect(reload.disabled).toBe(false));
    fireEvent.click(reload);
    fireEvent.click(reload);
    await waitFor(() => expect(reload.disabled).toBe(false));
    expect(seen).toHaveLength(2);
  });
});
