// The dashboard's figures and latest transactions from its reply; a missing
// reply or figure counts as zero, except the player counts the server left
// out with a reason (the game database unreachable), shown as unknown.
import { formatCurrency, formatNumber } from '../../shared/format/format';

export interface DashboardFigure {
  label: string;
  text: string;
}

export interface DashboardTransaction {
  key: string;
  id: string;
  user: string;
  type: string;
  amount: string;
  done: boolean;
  // The server's word for a row that is neither done nor plainly pending
  // ("chờ cộng": paid, waiting for the game database); empty otherwise.
  note: string;
}

export interface DashboardView {
  /** The server's reason for the figures it left out; empty otherwise. */
  notice: string;
  figures: DashboardFigure[];
  transactions: DashboardTransaction[];
}

const count = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) ? value : 0);
const text = (value: unknown) => (value === undefined || value === null ? '' : String(value));

export function dashboardView(reply: unknown): DashboardView {
  const r = reply && typeof reply === 'object' ? (reply as Record<string, unknown>) : {};
  const rows = Array.isArray(r.recentTransactions) ? r.recentTransactions : [];
  const notice = typeof r.message === 'string' ? r.message : '';
  const players = (value: unknown) => (notice !== '' && value === undefined ? '—' : formatNumber(count(value)));
  return {
    notice,
    figures: [
      { label: 'Tổng Users', text: players(r.totalUsers) },
      { label: 'Users hoạt động', text: players(r.activeUsers) },
      { label: 'Giao dịch hôm nay', text: formatNumber(count(r.todayTransactions)) },
      { label: 'Doanh thu tháng', text: formatCurrency(count(r.monthlyRevenue)) },
    ],
    transactions: rows
      .filter((row): row is Record<string, unknown> => !!row && typeof row === 'object')
      .map((row, index) => ({
        key: `${text(row.ID)}-${index}`,
        id: text(row.ID),
        user: text(row.Account ?? row.UserID),
        type: text(row.type),
        amount: formatCurrency(count(row.amountActual)),
        done: row.status === 1,
        note: row.status === 1 ? '' : text(row.statusText),
      })),
  };
}
