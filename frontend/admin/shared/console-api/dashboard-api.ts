import { consoleGet } from '../../../shared/admin-session/console-request';

/** The dashboard reply as sent. */
export async function getDashboard(): Promise<unknown> {
  return consoleGet<unknown>('/admin/dashboard');
}
