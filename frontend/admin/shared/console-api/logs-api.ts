// The portal server's activity log.
import { consoleGet } from '../../../shared/admin-session/console-request';

export interface LogEntry {
  key: string;
  createdAt: unknown;
  actor: string;
  action: string;
  detail: string;
}

const first = (...values: unknown[]) => values.find((v) => v !== undefined && v !== null && v !== '');

/** The entries of a log reply: `logs`, else `list`, else the body when it is a list. */
export function logsOfReply(body: unknown): LogEntry[] {
  const reply = body && typeof body === 'object' ? (body as Record<string, unknown>) : {};
  const found = Array.isArray(body) ? body : (reply.logs ?? reply.list);
  if (!Array.isArray(found)) return [];
  return found
    .filter((row): row is Record<string, unknown> => !!row && typeof row === 'object')
    .map((row, index) => ({
      key: String(row.ID ?? `#${index}`),
      createdAt: row.createdAt,
      actor: String(first(row.Account, row.UserID) ?? 'system'),
      action: String(first(row.Action, row.action) ?? ''),
      detail: String(first(row.Detail, row.detail, row.Message) ?? '—'),
    }));
}

/** The latest entries matching `q`, sent as typed. */
export async function searchLogs(q: string): Promise<LogEntry[]> {
  return logsOfReply(await consoleGet<unknown>('/admin/logs', { params: { q } }));
}
