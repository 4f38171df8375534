// Portal endpoints of the configuration settings page: the game-database
// connection, web settings, the operator's password and the server's
// advanced keys. The launcher record is app-config-api's.
import type { WebSettingAnswer } from '../../../shared/api/web-setting-api';
import { consoleGet, consolePatch, consolePost, type ConsoleAnswer } from '../../../shared/admin-session/console-request';

export interface GameDbConfigAnswer extends ConsoleAnswer {
  config?: Record<string, unknown>;
  defaults?: Record<string, unknown>;
}

export const getGameDbConfig = () => consoleGet<GameDbConfigAnswer>('/admin/game-db-config');

export const saveGameDbConfig = (body: Record<string, unknown>) =>
  consolePatch<ConsoleAnswer>('/admin/game-db-config', body);

export const testGameDbConfig = (body: Record<string, unknown>) =>
  consolePost<ConsoleAnswer>('/admin/game-db-config/test', body);

/** The public site settings, read through the console client like every other load of the page. */
export const getConsoleWebSettings = () => consoleGet<WebSettingAnswer>('/web-setting');

/** One web setting per request. */
export const saveWebSetting = (key: string, value: string) =>
  consolePatch<ConsoleAnswer>('/admin/settings', { key, value });

export const changeAdminPassword = (currentPassword: string, newPassword: string) =>
  consolePost<ConsoleAnswer>('/admin/change-password', { currentPassword, newPassword });

/** The advanced record: the reply's `config`, or the body itself. */
export const getAdvancedSettings = () => consoleGet<unknown>('/admin/config-settings');

export const saveAdvancedSettings = (record: Record<string, unknown>) =>
  consolePatch<ConsoleAnswer>('/admin/config-settings', record);
