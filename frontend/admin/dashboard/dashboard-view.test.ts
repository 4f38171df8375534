import { describe, expect, it } from 'vitest';

import { dashboardView } from './dashboard-view';

const texts = (reply: unknown) => dashboardView(reply).figures.map((f) => f.text);

describe('dashboardView', () => {
  it.each([[null], [undefined], ['<html>'], [{}]])('counts a failed or empty reply (%j) as zero', (reply) => {
    expect(texts(reply)).toEqual(['0', '0', '0', '0 VNĐ']);
    expect(dashboardView(reply).transactions).toEqual([]);
  });

  it('shows the player counts the server left out with a reason as unknown, and the reason', () => {
    const reply = { message: 'Không kết nối được DB game, vui lòng thử lại sau', todayTransactions: 2, monthlyRevenue: 0 };
    expect(dashboardView(reply).notice).toBe('Không kết nối được DB game, vui lòng thử lại sau');
    expect(texts(reply)).toEqual(['—', '—', '2', '0 VNĐ']);
    expect(dashboardView({ totalUsers: 3, activeUsers: 1 }).notice).toBe('');
  });

  it('formats the figures and the rows', () => {
    const view = dashboardView({
      totalUsers: 12345,
      activeUsers: 7,
      todayTransactions: 3,
      monthlyRevenue: 1500000,
      recentTransactions: [
        { ID: 9, Account: 'demo', UserID: 4, type: 'card', amountActual: 50000, status: 1 },
        { ID: 8, UserID: 4, type: 'bank', status: '1' },
        { ID: 7, Account: 'napxu', type: 'bank', amountActual: 50000, status: 4, statusText: 'chờ cộng' },
      ],
    });
    expect(view.figures.map((f) => `${f.label}: ${f.text}`)).toEqual([
      'Tổng Users: 12.345',
      'Users hoạt động: 7',
      'Giao dịch hôm nay: 3',
      'Doanh thu tháng: 1.500.000 VNĐ',
    ]);
    expect(
      view.transactions.map(({ id, user, type, amount, done, note }) => [id, user, type, amount, done, note]),
    ).toEqual([
      ['9', 'demo', 'card', '50.000 VNĐ', true, ''],
      ['8', '4', 'bank', '0 VNĐ', false, ''],
      ['7', 'napxu', 'bank', '50.000 VNĐ', false, 'chờ cộng'],
    ]);
  });
});
