// Portal endpoints of the users page. Account names are URL-encoded in paths.
import { consoleDelete, consoleGet, consolePatch, consolePost, type ConsoleAnswer } from '../../../shared/admin-session/console-request';

export interface UsersListAnswer extends ConsoleAnswer {
  users?: unknown;
  total?: number;
}

export const listUsers = (page: number, limit: number, q: string) =>
  consoleGet<UsersListAnswer | unknown[]>('/admin/users', { params: { page, limit, q } });

export const createUser = (body: object) => consolePost<ConsoleAnswer>('/admin/users', body);

/** "/admin/users/" + the account, URL-encoded. */
export function userPath(account: string): string {
  return `/admin/users/${encodeURIComponent(account)}`;
}

export const updateUser = (account: string, body: object) => consolePatch<ConsoleAnswer>(userPath(account), body);

export const deleteUser = (account: string) => consoleDelete<ConsoleAnswer>(userPath(account));
