// The launcher configuration the portal hands to every launcher, as the
// console edits it.
import { consoleGet, consolePut, type ConsoleAnswer } from '../../../shared/admin-session/console-request';

/** Launcher configuration keys to their texts. */
export type LauncherConfigRecord = Record<string, string>;

export interface AppConfigAnswer extends ConsoleAnswer {
  config?: LauncherConfigRecord | null;
  defaults?: LauncherConfigRecord | null;
}

export interface AppConfigSaveAnswer extends ConsoleAnswer {
  /** Keys the server did not take. */
  ignored?: unknown;
}

export function getAppConfig(): Promise<AppConfigAnswer> {
  return consoleGet<AppConfigAnswer>('/admin/app-config');
}

/** Sends the whole record. */
export function putAppConfig(record: LauncherConfigRecord): Promise<AppConfigSaveAnswer> {
  return consolePut<AppConfigSaveAnswer>('/admin/app-config', record);
}
