// Where the portal API lives, as seen from a page. The launcher's bridge
// script puts the resolved base into qvConfig; a page opened outside the
// launcher falls back to the last base stored on this origin, then to the
// build's default.

const STORAGE_KEY = 'qv_api_base_url';

/** The build-time default: a loopback development server. */
export const DEFAULT_API_BASE_URL: string = import.meta.env.VITE_API_BASE_URL || 'http://127.0.0.1:8080/api';

/** Runs a read that may throw (no window, storage blocked); a throw counts as nothing found. */
function readQuietly(read: () => unknown): string {
  try {
    const value = read();
    return typeof value === 'string' ? value : '';
  } catch {
    return '';
  }
}

/** The first non-empty of qvConfig.apiBaseUrl, the stored base and the default, as found. */
export function getApiBaseUrl(): string {
  return (
    readQuietly(() => window.qvConfig?.apiBaseUrl) ||
    readQuietly(() => window.localStorage.getItem(STORAGE_KEY)) ||
    DEFAULT_API_BASE_URL
  );
}

/**
 * Makes `value` the page's API base: trimmed and without trailing "/", set on
 * qvConfig (created when missing) and stored for later page loads. An empty
 * value changes nothing and gives "".
 */
export function setApiBaseUrl(value: unknown): string {
  const cleaned = String(value ?? '')
    .trim()
    .replace(/\/+$/, '');
  if (!cleaned) return '';
  const config = (window.qvConfig ??= {} as NonNullable<Window['qvConfig']>);
  config.apiBaseUrl = cleaned;
  try {
    window.localStorage.setItem(STORAGE_KEY, cleaned);
  } catch {
    // Storage blocked or full: the base still holds for this page load.
  }
  return cleaned;
}
