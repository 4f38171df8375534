import { CreditCard, Landmark, ReceiptText, RefreshCw } from 'lucide-react';
import { useCallback, useEffect, useRef, useState } from 'react';

import { getHistory, type Transaction } from '../../shared/api/payments-api';
import { formatDate, formatNumber } from '../../shared/format/format';
import { historyRow } from './topup-rules';

const KIND_ICON = { card: CreditCard, bank: Landmark, other: ReceiptText } as const;

/** The player's 20 most recent transactions. */
export function TopUpHistory() {
  const [rows, setRows] = useState<Transaction[]>([]);
  const [loading, setLoading] = useState(true);
  const mounted = useRef(true);

  const load = useCallback(async () => {
    setLoading(true);
    try {
      const answer = await getHistory();
      if (mounted.current && answer?.success === true) {
        setRows(Array.isArray(answer.transactions) ? answer.transactions : []);
      }
    } catch {
      // The list stays as it was; a refused session opens the sign-in dialog by itself.
    } finally {
      if (mounted.current) setLoading(false);
    }
  }, []);

  useEffect(() => {
    mounted.current = true;
    void load();
    return () => {
      mounted.current = false;
    };
  }, [load]);

  return (
    <section className="topup-history" aria-labelledby="topup-history-title">
      <header className="topup-history__head">
        <div>
          <h2 id="topup-history-title">Lịch Sử Nạp Tiền</h2>
          <p className="muted">20 giao dịch gần nhất</p>
        </div>
        <button
          type="button"
          className="icon-button"
          title="Tải lại"
          aria-label="Tải lại lịch sử"
          disabled={loading}
          onClick={() => void load()}
        >
          <RefreshCw size={16} aria-hidden="true" className={loading ? 'spin' : undefined} />
        </button>
      </header>

      {loading && rows.length === 0 ? (
        <p className="topup-loading">Đang tải lịch sử...</p>
      ) : rows.length === 0 ? (
        <p className="topup-empty">Chưa có giao dịch nào.</p>
      ) : (
        <ul className="topup-history__list">
          {rows.map((transaction, index) => {
            const row = historyRow(transaction);
            const Icon = KIND_ICON[row.kind];
            return (
              <li key={String(transaction.ID ?? index)} className="history-row">
                <span className={`history-row__icon history-row__icon--${row.kind}`}>
                  <Icon size={18} aria-hidden="true" />
                </span>
                <div className="history-row__main">
                  <p>
                    <strong>{row.typeLabel}</strong>{' '}
                    <span className={`history-row__status tone--${row.tone}`}>{row.statusLabel}</span>
                  </p>
                  <p className="muted">{transaction.createdAt ? formatDate(transaction.createdAt) : '—'}</p>
                </div>
                <div className="history-row__amounts">
                  <p>
                    {formatNumber(row.amount)} <small>VNĐ</small>
                  </p>
                  {row.credited > 0 && (
                    <p className="history-row__gain">
                      +{formatNumber(row.credited)} {row.currency}
                    </p>
                  )}
                </div>
                <span className={`history-row__dot dot--${row.tone}`} aria-hidden="true" />
              </li>
            );
          })}
        </ul>
      )}
    </section>
  );
}
