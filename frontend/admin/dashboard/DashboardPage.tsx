// Console start page: four figures and the latest transactions.
import { Activity, ReceiptText, TriangleAlert, Users, Wallet, type LucideIcon } from 'lucide-react';
import { useEffect, useState } from 'react';

import { LoadingBlock } from '../shared/console-kit/LoadingBlock';
import '../shared/console-kit/console-kit.css';
import { getDashboard } from '../shared/console-api/dashboard-api';
import { dashboardView, type DashboardView } from './dashboard-view';
import './dashboard.css';

const FIGURE_ICONS: readonly LucideIcon[] = [Users, Activity, ReceiptText, Wallet];

export default function DashboardPage() {
  const [view, setView] = useState<DashboardView | null>(null);

  useEffect(() => {
    let live = true;
    getDashboard()
      .then((reply) => live && setView(dashboardView(reply)))
      // A failed read leaves the figures at zero.
      .catch(() => live && setView(dashboardView(null)));
    return () => {
      live = false;
    };
  }, []);

  if (!view) return <LoadingBlock />;
  return (
    <section className="ck-page" aria-label="Tổng quan">
      {view.notice && (
        <div className="console-box console-box--error" role="alert">
          <TriangleAlert size={18} aria-hidden="true" />
          <p>{view.notice}</p>
        </div>
      )}
      <div className="dash-figures">
        {view.figures.map((figure, index) => {
          const Icon = FIGURE_ICONS[index] ?? Users;
          return (
            <div key={figure.label} className="ck-card dash-figure">
              <Icon size={22} aria-hidden="true" className="dash-figure__icon" />
              <div>
                <p className="dash-figure__label">{figure.label}</p>
                <p className="dash-figure__value">{figure.text}</p>
              </div>
            </div>
          );
        })}
      </div>
      <div className="ck-card">
        <h3 className="ck-card__title">Giao dịch gần đây</h3>
        {view.transactions.length === 0 ? (
          <p className="ck-empty">Chưa có dữ liệu.</p>
        ) : (
          <div className="ck-table-wrap">
            <table className="ck-table">
              <thead>
                <tr>
                  <th>ID</th>
                  <th>User</th>
                  <th>Loại</th>
                  <th>Số tiền</th>
                  <th>Trạng thái</th>
                </tr>
              </thead>
              <tbody>
                {view.transactions.map((row) => (
                  <tr key={row.key}>
                    <td>#{row.id}</td>
                    <td>{row.user}</td>
                    <td>{row.type}</td>
                    <td>{row.amount}</td>
                    <td>{row.done ? <span className="ck-yes">✓</span> : row.note ? `⏳ ${row.note}` : '⏳'}</td>
                  </tr>
                ))}
              </tbody>
            </table>
          </div>
        )}
      </div>
    </section>
  );
}
