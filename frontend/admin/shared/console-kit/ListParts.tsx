// Pieces every console list page shares: the tool bar, the card holding the
// table with its loading and empty states, and a row's edit and delete.
import { Pencil, RefreshCw, Trash2 } from 'lucide-react';
import type { ReactNode } from 'react';

import { LoadingBlock } from './LoadingBlock';
import './console-kit.css';

/**
 * The caption (the page's main heading) at the left; a reload button (when
 * given) and `children` at the right. The reload button is off while the list
 * loads (`reloading`), so a double click asks the server once.
 */
export function ListToolbar({
  caption,
  onReload,
  reloading = false,
  children,
}: {
  caption: ReactNode;
  onReload?: () => void;
  reloading?: boolean;
  children?: ReactNode;
}) {
  return (
    <div className="ck-toolbar">
      {typeof caption === 'string' ? <h1 className="ck-toolbar__caption">{caption}</h1> : caption}
      <div className="ck-toolbar__actions">
        {onReload ? (
          <button type="button" className="button" aria-label="Tải lại" title="Tải lại" disabled={reloading} onClick={onReload}>
            <RefreshCw size={16} aria-hidden="true" />
          </button>
        ) : null}
        {children}
      </div>
    </div>
  );
}

/** The list's card: a spinner while loading, `empty` without rows, else the table of `headings`. */
export function ListCard({
  loading,
  count,
  empty,
  headings,
  children,
}: {
  loading: boolean;
  count: number;
  empty: string;
  headings: readonly string[];
  children: ReactNode;
}) {
  return (
    <div className="ck-card">
      {loading ? (
        <LoadingBlock />
      ) : count === 0 ? (
        <p className="ck-empty">{empty}</p>
      ) : (
        <div className="ck-table-wrap">
          <table className="ck-table">
            <thead>
              <tr>
                {headings.map((heading) => (
                  <th key={heading}>{heading}</th>
                ))}
              </tr>
            </thead>
            <tbody>{children}</tbody>
          </table>
        </div>
      )}
    </div>
  );
}

export function EditButton({ onClick, label = 'Sửa' }: { onClick: () => void; label?: string }) {
  return (
    <button type="button" className="ck-icon-button" aria-label={label} title="Sửa" onClick={onClick}>
      <Pencil size={16} aria-hidden="true" />
    </button>
  );
}

export function DeleteButton({ onClick, label = 'Xoá' }: { onClick: () => void; label?: string }) {
  return (
    <button type="button" className="ck-icon-button ck-icon-button--danger" aria-label={label} title="Xoá" onClick={onClick}>
      <Trash2 size={16} aria-hidden="true" />
    </button>
  );
}
