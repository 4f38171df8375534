// Pure rules of the game page: flags, failure texts, states and the
// launcher configuration fields it reads.

import type { UpdateItem } from '../../shared/host/bridge-types';

export type LauncherState =
  | 'idle'
  | 'checking'
  | 'checking-updates'
  | 'downloading'
  | 'extracting'
  | 'updating'
  | 'ready'
  | 'error';

const BUSY: ReadonlySet<LauncherState> = new Set(['downloading', 'extracting', 'checking-updates', 'checking', 'updating']);

export function isBusy(state: LauncherState): boolean {
  return BUSY.has(state);
}

/** Launcher configuration as the game page reads it (GetConfig map, or the web app-config). */
export interface LauncherConfig {
  downloadUrl?: string;
  patchDownloadUrl?: string;
  showDownloadOptions?: boolean | string;
  tavrinEnabled?: boolean | string;
  appTitle?: string;
  hasUpdateHost?: boolean;
  hasDownloadUrl?: boolean;
  hasPatchDownloadUrl?: boolean;
  hasAutoPath?: boolean;
  clientRootLaunchEnabled?: boolean;
  clientRootLaunchFileName?: string;
  exeName?: string;
  [key: string]: unknown;
}

export interface InstallState {
  installed?: boolean;
  exeSize?: number;
  [key: string]: unknown;
}

export interface CheckAnswer {
  updates?: UpdateItem[];
  upToDate?: boolean;
  message?: string;
  [key: string]: unknown;
}

/** Display options sent with the launch; the backend acts on `resolution` only. */
export interface LauncherOptions {
  displayMode: 'window' | 'fullscreen';
  resolution: '800x600' | '1024x768';
  graphics: '2d' | '3d';
  dynamicLight: boolean;
  shxt: boolean;
}

export const DEFAULT_LAUNCHER_OPTIONS: Readonly<LauncherOptions> = Object.freeze({
  displayMode: 'window',
  resolution: '1024x768',
  graphics: '3d',
  dynamicLight: true,
  shxt: false,
});

/**
 * A switch from configuration: missing or "" gives `fallback`; a boolean is
 * itself; other values are false only for "false", "0", "off" and "no".
 */
export function parseFlag(value: unknown, fallback = true): boolean {
  if (value === undefined || value === null || value === '') return fallback;
  if (typeof value === 'boolean') return value;
  return !['false', '0', 'off', 'no'].includes(String(value).trim().toLowerCase());
}

/** Whether a failure text reports a stop asked for by the player. */
export function isCancelError(text: unknown): boolean {
  return /dừng|dung|cancel/i.test(String(text ?? ''));
}

const WEB_ADDRESS = /https?:\/\/[^\s"'<>]+/gi;
const DRIVE_PATH = /[A-Za-z]:\\.*/g;

/** The text with web addresses and drive paths hidden, for the player's eyes. */
export function scrubSensitiveText(text: unknown): string {
  return String(text ?? '')
    .replace(WEB_ADDRESS, '[URL đã ẩn]')
    .replace(DRIVE_PATH, '[đường dẫn đã ẩn]');
}

/** Whether the game list shows: the config's `tavrinEnabled`, true until the config arrives. */
export function hubEnabled(config: LauncherConfig | null): boolean {
  return parseFlag(config?.tavrinEnabled, true);
}

/** The game's name on the page: the site's name, else the config's title, else "Tavrin". */
export function gameSiteName(siteName: string | undefined, config: LauncherConfig | null): string {
  const fromSite = (siteName ?? '').trim();
  if (fromSite) return fromSite;
  const fromConfig = typeof config?.appTitle === 'string' ? config.appTitle.trim() : '';
  return fromConfig || 'Tavrin';
}

/** The file "Vào Game" expects after updating, for the not-found message. */
export function launchFileName(config: LauncherConfig | null): string {
  if (config?.clientRootLaunchEnabled === true) return String(config.clientRootLaunchFileName || 'game');
  return String(config?.exeName || 'game.exe');
}

const text = (value: unknown) => (typeof value === 'string' ? value.trim() : '');

export function fullGameUrl(config: LauncherConfig | null): string {
  return text(config?.downloadUrl);
}

export function patchUrl(config: LauncherConfig | null): string {
  return text(config?.patchDownloadUrl);
}

/** Whether the download choices show: a full or patch URL, the switch not off, and nothing running. */
export function showsDownloadOptions(config: LauncherConfig | null, busy: boolean): boolean {
  if (busy || !config) return false;
  if (!fullGameUrl(config) && !patchUrl(config)) return false;
  return config.showDownloadOptions !== false;
}

/** Whether the operator has given none of update host, full-game URL and patch URL. */
export function hasNoInstallSource(config: LauncherConfig | null): boolean {
  return !config?.hasUpdateHost && !config?.hasDownloadUrl && !config?.hasPatchDownloadUrl;
}

export function isGoogleDriveUrl(url: string): boolean {
  return url.toLowerCase().includes('drive.google.com');
}

export function totalSize(items: readonly UpdateItem[]): number {
  return items.reduce((sum, item) => sum + (typeof item.size === 'number' ? item.size : Number(item.size) || 0), 0);
}

export function asUpdateItems(value: unknown): UpdateItem[] {
  return Array.isArray(value) ? (value as UpdateItem[]) : [];
}

/**
 * The two progress bars of the status panel: the whole operation and the
 * file being transferred now. An update reports each file's start (`file`,
 * `done` of `total` files) and then that file's bytes (`downloaded`); the
 * overall bar counts finished files plus the share of the current one, so
 * it only moves forward while the file bar follows the bytes.
 */
export interface ProgressBars {
  overall: number;
  file: number;
  fileName: string;
  filesDone: number;
  filesTotal: number;
}

export const NO_PROGRESS_BARS: Readonly<ProgressBars> = Object.freeze({
  overall: 0,
  file: 0,
  fileName: '',
  filesDone: 0,
  filesTotal: 0,
});

const finiteNumber = (value: unknown): number | null => {
  const n = typeof value === 'number' ? value : typeof value === 'string' && value.trim() !== '' ? Number(value) : NaN;
  return Number.isFinite(n) ? n : null;
};

export const clampPercent = (value: unknown): number => Math.min(100, Math.max(0, finiteNumber(value) ?? 0));

/** The bars after one progress record (a launcher event or a step of a flow). */
export function nextProgressBars(bars: ProgressBars, record: Record<string, unknown>): ProgressBars {
  const percent = clampPercent(record.percent);
  const done = finiteNumber(record.done);
  const total = finiteNumber(record.total);
  if (typeof record.file === 'string' && done !== null && total !== null && total > 0) {
    return { overall: clampPercent(Math.floor((done * 100) / total)), file: 0, fileName: record.file, filesDone: done, filesTotal: total };
  }
  if (finiteNumber(record.downloaded) !== null) {
    if (bars.filesTotal > 0) {
      const overall = Math.floor(((bars.filesDone + percent / 100) * 100) / bars.filesTotal);
      return { ...bars, file: percent, overall: Math.max(bars.overall, clampPercent(overall)) };
    }
    return { ...NO_PROGRESS_BARS, overall: percent, file: percent };
  }
  return { ...NO_PROGRESS_BARS, overall: percent, file: percent === 100 ? 100 : 0 };
}

const MB = 1024 * 1024;

/** "2,4 MB/s" from one MB/s up (one decimal, comma), "850 KB/s" below. */
export function formatSpeed(bytesPerSecond: number): string {
  if (bytesPerSecond >= MB) return `${(bytesPerSecond / MB).toFixed(1).replace('.', ',')} MB/s`;
  return `${Math.round(bytesPerSecond / 1024)} KB/s`;
}

/** "còn 45 giây", "còn 3 phút" (rounded up), "còn 1 giờ 5 phút". */
export function formatTimeLeft(seconds: number): string {
  if (seconds < 60) return `còn ${Math.max(0, Math.ceil(seconds))} giây`;
  const minutes = Math.ceil(seconds / 60);
  if (minutes < 60) return `còn ${minutes} phút`;
  const hours = Math.floor(minutes / 60);
  const rest = minutes % 60;
  return rest === 0 ? `còn ${hours} giờ` : `còn ${hours} giờ ${rest} phút`;
}

/** The line under the bars for a record that carries a speed ("2,4 MB/s · còn 3 phút"), else "". */
export function speedLine(record: Record<string, unknown>): string {
  const speed = finiteNumber(record.speed);
  if (speed === null || speed < 0) return '';
  const left = finiteNumber(record.secondsLeft);
  return left === null || left < 0 ? formatSpeed(speed) : `${formatSpeed(speed)} · ${formatTimeLeft(left)}`;
}

/** A cap typed by the player in MB/s ("2,5" or "2.5"); "" or 0 is off; null when it is not a figure from 0 to 10000. */
export function parseCapInput(text: string): number | null {
  const trimmed = text.trim().replace(',', '.');
  if (trimmed === '') return 0;
  if (!/^\d+(\.\d+)?$/.test(trimmed)) return null;
  const value = Number(trimmed);
  return value >= 0 && value <= 10000 ? value : null;
}

/** "Không giới hạn", or "Tối đa 2,5 MB/s". */
export function describeCap(mbps: number): string {
  if (!(mbps > 0)) return 'Không giới hạn';
  return `Tối đa ${String(Math.round(mbps * 1000) / 1000).replace('.', ',')} MB/s`;
}
