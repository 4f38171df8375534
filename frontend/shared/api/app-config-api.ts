// The launcher configuration endpoint, read by pages opened outside the
// launcher. Always fresh from the server, never from a cache.

import { getApiBaseUrl } from './base-url';

export type AppConfigRecord = Record<string, unknown>;

export async function fetchAppConfig(signal?: AbortSignal): Promise<AppConfigRecord> {
  const url = `${getApiBaseUrl().replace(/\/+$/, '')}/app-config`;
  const response = await fetch(url, { cache: 'no-store', ...(signal ? { signal } : {}) });
  if (!response.ok) throw new Error(`Không thể tải app-config (${response.status})`);
  const body = (await response.json().catch(() => null)) as { success?: unknown; config?: unknown; message?: unknown } | null;
  const config = body?.config;
  if (body?.success !== true || !config || typeof config !== 'object' || Array.isArray(config)) {
    throw new Error((typeof body?.message === 'string' && body.message) || 'Server không trả về app-config hợp lệ');
  }
  return config as AppConfigRecord;
}
