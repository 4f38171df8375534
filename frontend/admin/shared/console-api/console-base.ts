// Where the console client sends its requests, for turning the server's
// relative media paths into addresses.
import { adminApi } from '../../../shared/admin-session/admin-api';
import { getApiBaseUrl } from '../../../shared/api/base-url';

/** The console client's API base, else the page's current one. */
export function consoleApiBase(): string {
  return adminApi().defaults.baseURL || getApiBaseUrl();
}
