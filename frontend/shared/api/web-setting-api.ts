// Site settings endpoint of the portal API.

import { loadPlayerApi } from './player-api';

export interface WebSettingAnswer {
  success?: boolean;
  message?: string;
  settings?: Record<string, unknown> | null;
}

export async function getWebSetting(signal?: AbortSignal): Promise<WebSettingAnswer> {
  const api = await loadPlayerApi();
  return (await api.get<WebSettingAnswer>('/web-setting', signal ? { signal } : {})).data;
}
