// Console page of the server's activity log, searched on every keystroke.
import { Search } from 'lucide-react';
import { useCallback, useEffect, useRef, useState } from 'react';

import { ListCard, ListToolbar } from '../shared/console-kit/ListParts';
import '../shared/console-kit/console-kit.css';
import { formatDate } from '../../shared/format/format';
import { searchLogs, type LogEntry } from '../shared/console-api/logs-api';
import './logs.css';

const LOG_HEADINGS = ['Thời gian', 'User', 'Hành động', 'Chi tiết'];

export default function LogsPage() {
  const [query, setQuery] = useState('');
  const [entries, setEntries] = useState<LogEntry[]>([]);
  const [loading, setLoading] = useState(true);
  // Only the latest search may fill the table: an older answer arriving late
  // is dropped.
  const latest = useRef(0);

  const load = useCallback(async (q: string) => {
    const mine = ++latest.current;
    setLoading(true);
    try {
      const found = await searchLogs(q);
      if (latest.current === mine) setEntries(found);
    } catch {
      // Silent: the table stays as it was.
    } finally {
      if (latest.current === mine) setLoading(false);
    }
  }, []);

  useEffect(() => {
    void load(query);
  }, [load, query]);

  // Answers arriving after the page is left are dropped too.
  useEffect(() => () => void (latest.current += 1), []);

  return (
    <section className="ck-page" aria-label="Nhật ký">
      <ListToolbar
        caption={
          <label className="logs-search">
            <Search size={16} aria-hidden="true" />
            <input
              className="ck-search"
              type="search"
              placeholder="Tìm log..."
              aria-label="Tìm log"
              value={query}
              onChange={(event) => setQuery(event.target.value)}
            />
          </label>
        }
        onReload={() => void load(query)}
        reloading={loading}
      />
      <ListCard loading={loading} count={entries.length} empty="Chưa có log." headings={LOG_HEADINGS}>
        {entries.map((entry) => (
          <tr key={entry.key}>
            <td className="logs-time">{entry.createdAt ? formatDate(entry.createdAt) : '—'}</td>
            <td className="ck-mono">{entry.actor}</td>
            <td>
              <span className="ck-badge">{entry.action}</span>
            </td>
            <td className="ck-fill-cell">
              <span className="ck-one-line" title={entry.detail}>
                {entry.detail}
              </span>
            </td>
          </tr>
        ))}
      </ListCard>
    </section>
  );
}
