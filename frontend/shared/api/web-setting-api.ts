// Site settings endpoint of the portal API.

import { playerApi } from './player-api';

export interface WebSettingAnswer {
  success?: boolean;
  message?: string;
  settings?: Record<string, unknown> | null;
}

export async function getWebSetting(signal?: AbortSignal): Promise<WebSettingAnswer> {
  return (await playerApi().get<WebSettingAnswer>('/web-setting', signal ? { signal } : {})).data;
}
