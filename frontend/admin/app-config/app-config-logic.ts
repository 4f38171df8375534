// Readings of the launcher configuration record shared by the page's parts.
import type { LauncherConfigRecord } from '../shared/console-api/app-config-api';

/** Keys a current server always answers; an older one leaves some out. */
export const EXPECTED_KEYS = [
  'tavrinEnabled',
  'gamePatchDownloadUrl',
  'gameExtractPassword',
  'showDownloadOptions',
  'gameAutoPath',
  'gameUpdateHashFiles',
  'gameClientRootLaunchEnabled',
  'gameClientRootLaunchFileName',
] as const;

/** The warning for a record that lacks expected keys, or "". */
export function oldServerWarning(config: LauncherConfigRecord): string {
  const missing = EXPECTED_KEYS.filter((key) => !Object.hasOwn(config, key));
  if (missing.length === 0) return '';
  return `Server Core đang chạy bản cũ, chưa trả về: ${missing.join(', ')}. Hãy build/restart server Core rồi lưu lại.`;
}

/** The record's texts: strings kept, numbers and booleans as text, anything else left out. */
export function textRecord(value: unknown): LauncherConfigRecord {
  const record: LauncherConfigRecord = {};
  if (!value || typeof value !== 'object' || Array.isArray(value)) return record;
  for (const [key, item] of Object.entries(value)) {
    if (typeof item === 'string') record[key] = item;
    else if (typeof item === 'number' || typeof item === 'boolean') record[key] = String(item);
  }
  return record;
}

/** The hint beside a label whose value is empty or missing, else "". */
export function emptyValueHint(value: string | undefined, fallback: string | undefined): string {
  if (value) return '';
  return `(trống - mặc định: ${fallback || 'không có'})`;
}

/** A plain switch field: on for "true" or "1" (and a true boolean sent by an old server). */
export function isSwitchOn(value: unknown): boolean {
  return value === true || value === 'true' || value === '1';
}

/**
 * The "Hub Game" switch: on unless the held value (else the default, else
 * "true") reads "false" in any letter case.
 */
export function isHubGameOn(value: string | undefined, fallback: string | undefined): boolean {
  const effective = value ?? fallback ?? 'true';
  return effective.toLowerCase() !== 'false';
}

/** The keys of a save answer's `ignored`, when it is a non-empty list. */
export function ignoredKeys(ignored: unknown): string[] {
  return Array.isArray(ignored) ? ignored.map((key) => String(key)) : [];
}
