// The generic list-and-edit table of the console: its configuration and the
// rules that turn a reply into rows, a row into cells, and inputs into a form.
import type { ReactNode } from 'react';

export type RecordRow = Record<string, unknown>;

export interface RecordColumn {
  key: string;
  heading: string;
  /** Cell content from the value and its row; without one the value is shown. */
  display?: (value: unknown, row: RecordRow) => ReactNode;
}

export interface RecordChoice {
  value: string | number;
  label: string;
}

export type RecordField =
  | { key: string; label: string; input?: 'text' | 'number' }
  | { key: string; label: string; input: 'choice'; options: readonly RecordChoice[] };

export interface RecordTableConfig {
  /** The word used in the texts: "Không thể tải Banner", "Thêm Banner"... */
  title: string;
  /** API path of the resource, e.g. "/admin/news-banners". */
  endpoint: string;
  columns: readonly RecordColumn[];
  fields: readonly RecordField[];
  /** The form a new record starts from; its values are sent as given unless edited. */
  defaults: Readonly<RecordRow>;
}

const LIST_KEYS = ['list', 'items', 'data', 'rows'] as const;

const present = (value: unknown) => value !== undefined && value !== null;

/**
 * The rows of a list reply: the first present of `list`, `items`, `data`,
 * `rows` and the value of the body's first key, when it is a list; else the
 * body when it is a list; else none.
 */
export function rowsOfReply(body: unknown): RecordRow[] {
  if (body && typeof body === 'object' && !Array.isArray(body)) {
    const reply = body as Record<string, unknown>;
    const firstKey = Object.keys(reply)[0];
    const candidates = [...LIST_KEYS.map((key) => reply[key]), firstKey === undefined ? undefined : reply[firstKey]];
    const found = candidates.find(present);
    return Array.isArray(found) ? onlyRecords(found) : [];
  }
  return Array.isArray(body) ? onlyRecords(body) : [];
}

function onlyRecords(list: unknown[]): RecordRow[] {
  return list.filter((item): item is RecordRow => !!item && typeof item === 'object' && !Array.isArray(item));
}

/** A record's id: `ID`, else `id`; undefined when it has neither. */
export function recordId(row: RecordRow): string | number | undefined {
  const id = present(row.ID) ? row.ID : row.id;
  return typeof id === 'string' || typeof id === 'number' ? id : undefined;
}

/** Whether a stored value reads as the number 1 (1, "1", " 1 ", true). */
export function readsAsOne(value: unknown): boolean {
  if (typeof value === 'string' && value.trim() === '') return false;
  return Number(value) === 1;
}

/** A cell: the column's display rule, else the value, else "—". */
export function cellContent(column: RecordColumn, row: RecordRow): ReactNode {
  const value = row[column.key];
  if (column.display) return column.display(value, row);
  if (!present(value) || value === '') return '—';
  return typeof value === 'object' ? JSON.stringify(value) : String(value);
}

/** The dialog's starting form: a copy of the row, or of the new-record defaults. */
export function startingForm(config: RecordTableConfig, row: RecordRow | null): RecordRow {
  return { ...(row ?? config.defaults) };
}

/** The form after an input: typed and chosen values are held as text. */
export function withInput(form: RecordRow, key: string, typed: string): RecordRow {
  return { ...form, [key]: typed };
}

/** The text an input shows for a held value. */
export function inputText(value: unknown): string {
  return present(value) ? String(value) : '';
}

/** The toolbar caption "Quản lý " + title in lower case. */
export const toolbarCaption = (title: string) => `Quản lý ${title.toLowerCase()}`;
