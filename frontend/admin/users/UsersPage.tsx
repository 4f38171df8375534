import { ChevronLeft, ChevronRight, Pencil, Plus, Search, Trash2 } from 'lucide-react';
import { useCallback, useEffect, useRef, useState, type ReactNode } from 'react';

import { answerMessage, failureText } from '../../shared/admin-session/console-request';
import { deleteUser, listUsers } from '../shared/console-api/users-api';
import { useRowDelete } from '../shared/console-kit/use-row-delete';
import { Spinner } from '../shared/console-kit/Spinner';
import '../shared/console-kit/console-kit.css';
import { formatDate, formatNumber } from '../../shared/format/format';
import { notifyError, notifySuccess } from '../../shared/toast';
import { UserDialog, type DialogState } from './UserDialog';
import {
  cellText,
  isActiveStatus,
  pageCount,
  pagerText,
  pointNumber,
  rowsOf,
  userAccount,
  userCreated,
  userEmail,
  userId,
  userPhone,
  userPoint1,
  userPoint2,
  userStatus,
  USERS_PAGE_SIZE,
  type UserRow,
} from './user-row';
import './users.css';

/** An e-mail address that a narrow table may break just before its "@". */
function breakableEmail(text: string): ReactNode {
  const at = text.indexOf('@');
  if (at <= 0) return text;
  return (
    <>
      <span className="users-nowrap">{text.slice(0, at)}</span>
      <wbr />
      <span className="users-nowrap">{text.slice(at)}</span>
    </>
  );
}

export default function UsersPage() {
  const [rows, setRows] = useState<UserRow[]>([]);
  const [total, setTotal] = useState(0);
  const [page, setPage] = useState(1);
  const [search, setSearch] = useState('');
  const [loading, setLoading] = useState(true);
  const [dialog, setDialog] = useState<DialogState>({ kind: 'closed' });
  const deleteRow = useRowDelete();
  // Only the answer of the latest load is shown, however the answers arrive.
  const latestLoad = useRef(0);

  const load = useCallback(async () => {
    const ticket = ++latestLoad.current;
    setLoading(true);
    try {
      const reply = await listUsers(page, USERS_PAGE_SIZE, search);
      if (ticket !== latestLoad.current) return;
      if (!Array.isArray(reply) && reply?.success === false) {
        throw new Error(answerMessage(reply) || 'Không thể tải danh sách users');
      }
      const count = Array.isArray(reply) ? undefined : reply?.total;
      const known = typeof count === 'number' && Number.isFinite(count) ? count : 0;
      const loaded = rowsOf(reply);
      setRows(loaded);
      setTotal(known);
      // A deletion can leave the page past the last one: move to the last page.
      if (loaded.length === 0 && page > pageCount(known)) setPage(pageCount(known));
    } catch (failure) {
      if (ticket !== latestLoad.current) return;
      notifyError(failureText(failure, 'Không thể tải danh sách users'));
      setRows([]);
      setTotal(0);
    } finally {
      if (ticket === latestLoad.current) setLoading(false);
    }
  }, [page, search]);

  useEffect(() => {
    void load();
  }, [load]);

  useEffect(
    () => () => {
      // Answers arriving after the page is left are dropped.
      latestLoad.current += 1;
    },
    [],
  );

  const remove = (row: UserRow) => {
    const account = userAccount(row);
    const key = String(account ?? userId(row) ?? '');
    deleteRow(key, `Xoá user "${String(account ?? '')}"?`, async () => {
      try {
        const reply = await deleteUser(key);
        if (reply?.success === false) throw new Error(answerMessage(reply) || 'Không thể xoá');
        notifySuccess('Đã xoá');
        void load();
      } catch (failure) {
        notifyError(failureText(failure, 'Không thể xoá'));
      }
    });
  };

  const pages = pageCount(total);

  return (
    <div className="users-page">
      {/* The frame's header bar shows the title; this names the page for assistive technology. */}
      <h1 className="users-page__title">Quản lý Users</h1>
      <div className="users-toolbar">
        <label className="users-search">
          <Search size={16} aria-hidden="true" />
          <input
            type="search"
            className="console-input"
            aria-label="Tìm tài khoản"
            placeholder="Tìm tài khoản..."
            value={search}
            onChange={(event) => {
              setSearch(event.target.value);
              setPage(1);
            }}
          />
        </label>
        <button type="button" className="button button--gold" onClick={() => setDialog({ kind: 'new' })}>
          <Plus size={16} aria-hidden="true" />
          {' Thêm User'}
        </button>
      </div>

      <section className="console-card users-card" aria-label="Danh sách users" aria-busy={loading}>
        {loading ? (
          <div className="users-loading">
            <Spinner size={28} label="Đang tải danh sách users" />
          </div>
        ) : rows.length === 0 ? (
          <p className="users-empty">Chưa có user nào.</p>
        ) : (
          <div className="users-table-wrap">
            <table className="users-table">
              <thead>
                <tr>
                  <th scope="col">ID</th>
                  <th scope="col">Tài khoản</th>
                  <th scope="col">Email</th>
                  <th scope="col">SĐT</th>
                  <th scope="col" className="users-table__number">
                    nExtPoint1
                  </th>
                  <th scope="col" className="users-table__number">
                    nExtPoint2
                  </th>
                  <th scope="col">Trạng thái</th>
                  <th scope="col">Ngày tạo</th>
                  <th scope="col">Hành động</th>
                </tr>
              </thead>
              <tbody>
                {rows.map((row, index) => {
                  const account = cellText(userAccount(row));
                  const active = isActiveStatus(userStatus(row));
                  return (
                    <tr key={String(userId(row) ?? `row-${index}`)}>
                      <td className="users-table__id">#{cellText(userId(row))}</td>
                      <td className="users-table__account">{account}</td>
                      <td className="users-table__email">{breakableEmail(cellText(userEmail(row)))}</td>
                      <td>{cellText(userPhone(row))}</td>
                      <td className="users-table__number">{formatNumber(pointNumber(userPoint1(row)))}</td>
                      <td className="users-table__number">{formatNumber(pointNumber(userPoint2(row)))}</td>
                      <td>
                        <span className={`users-status ${active ? 'users-status--on' : 'users-status--off'}`}>
                          {active ? 'Hoạt động' : 'Bị khoá'}
                        </span>
                      </td>
                      <td className="users-table__date">{formatDate(userCreated(row))}</td>
                      <td>
                        <div className="users-actions">
                          <button
                            type="button"
                            className="icon-button"
                            aria-label={`Sửa ${account}`}
                            title="Sửa"
                            onClick={() => setDialog({ kind: 'edit', row })}
                          >
                            <Pencil size={15} aria-hidden="true" />
                          </button>
                          <button
                            type="button"
                            className="icon-button users-actions__delete"
                            aria-label={`Xoá ${account}`}
                            title="Xoá"
                            onClick={() => remove(row)}
                          >
                            <Trash2 size={15} aria-hidden="true" />
                          </button>
                        </div>
                      </td>
                    </tr>
                  );
                })}
              </tbody>
            </table>
          </div>
        )}
        {pages > 1 && (
          <footer className="users-pager">
            <span>{pagerText(page, total)}</span>
            <div className="users-pager__buttons">
              <button
                type="button"
                className="icon-button"
                aria-label="Trang trước"
                disabled={page <= 1}
                onClick={() => setPage((current) => Math.max(1, current - 1))}
              >
                <ChevronLeft size={16} aria-hidden="true" />
              </button>
              <button
                type="button"
                className="icon-button"
                aria-label="Trang sau"
                disabled={page >= pages}
                onClick={() => setPage((current) => Math.min(pages, current + 1))}
              >
                <ChevronRight size={16} aria-hidden="true" />
              </button>
            </div>
          </footer>
        )}
      </section>

      {dialog.kind !== 'closed' && (
        <UserDialog
          state={dialog}
          onClose={() => setDialog({ kind: 'closed' })}
          onSaved={() => {
            setDialog({ kind: 'closed' });
            void load();
          }}
        />
      )}
    </div>
  );
}
