// Operator sign-in endpoints of the portal API.
import { consoleGet, consolePost, type ConsoleAnswer } from './console-request';

/** The operator as the server describes it; the console shows its name. */
export type AdminRecord = Record<string, unknown>;

export interface AdminLoginAnswer extends ConsoleAnswer {
  admin?: AdminRecord | null;
  token?: string;
  refreshToken?: string;
}

export interface AdminMeAnswer extends ConsoleAnswer {
  admin?: AdminRecord | null;
}

/** Credentials go as typed, not trimmed. */
export function postAdminLogin(username: string, password: string): Promise<AdminLoginAnswer> {
  return consolePost<AdminLoginAnswer>('/admin/login', { username, password });
}

export function getAdminMe(): Promise<AdminMeAnswer> {
  return consoleGet<AdminMeAnswer>('/admin/me');
}

export async function postAdminLogout(): Promise<void> {
  await consolePost('/admin/logout');
}
