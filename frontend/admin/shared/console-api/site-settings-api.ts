// The website settings edited on the console, and how they are saved: one
// request per setting, in order, stopping at the first failure.
import { consoleGet, consolePatch } from '../../../shared/admin-session/console-request';

export type SettingInput = 'text' | 'textarea';

export const SITE_SETTINGS: readonly { key: string; label: string; input: SettingInput }[] = [
  { key: 'site_name', label: 'Tên website', input: 'text' },
  { key: 'site_description', label: 'Mô tả', input: 'textarea' },
  { key: 'logo_app', label: 'Logo URL', input: 'text' },
  { key: 'background_pc', label: 'Background PC', input: 'text' },
  { key: 'background_mobile', label: 'Background Mobile', input: 'text' },
  { key: 'link_pc', label: 'Link PC download', input: 'text' },
  { key: 'link_zalo', label: 'Link Zalo', input: 'text' },
  { key: 'link_facebook', label: 'Link Facebook', input: 'text' },
  { key: 'link_youtube', label: 'Link YouTube', input: 'text' },
  { key: 'link_tiktok', label: 'Link TikTok', input: 'text' },
];

export type SettingValues = Record<string, unknown>;

/** The held settings of a "/web-setting" reply: `settings`, else the body. */
export function settingsOfReply(body: unknown): SettingValues {
  const reply = body && typeof body === 'object' && !Array.isArray(body) ? (body as Record<string, unknown>) : {};
  const settings = reply.settings;
  return settings && typeof settings === 'object' && !Array.isArray(settings) ? (settings as SettingValues) : reply;
}

export const settingText = (value: unknown) => (value === undefined || value === null ? '' : String(value));

export async function loadSiteSettings(): Promise<SettingValues> {
  return settingsOfReply(await consoleGet<unknown>('/web-setting'));
}

export type PatchSetting = (key: string, value: string) => Promise<unknown>;

export const patchSetting: PatchSetting = (key, value) => consolePatch('/admin/settings', { key, value });

/**
 * Sends every setting of the table, one after the other; the first failure
 * stops the sequence and is thrown, the settings sent before it stay saved.
 * A reply with `success` false is not a failure here.
 */
export async function saveSiteSettings(values: SettingValues, patch: PatchSetting = patchSetting): Promise<void> {
  for (const { key } of SITE_SETTINGS) await patch(key, settingText(values[key]));
}
