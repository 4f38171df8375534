// The site settings record and the readings every page shares.

/** Flat record of text values; keys not listed here pass through from the server. */
export interface WebSettings {
  logo_app: string;
  background_pc: string;
  background_mobile: string;
  link_pc: string;
  link_zalo: string;
  link_facebook: string;
  link_youtube: string;
  link_tiktok: string;
  site_name: string;
  site_description: string;
  show_admin_login_url: string;
  admin_secure_key: string;
  registration_enabled?: string;
  [key: string]: string | undefined;
}

export const DEFAULT_WEB_SETTINGS: Readonly<WebSettings> = Object.freeze({
  logo_app: '/images/logo_app.png',
  background_pc: '/images/bg.jpg',
  background_mobile: '/images/bg-page.jpg',
  link_pc: '#',
  link_zalo: '#',
  link_facebook: '#',
  link_youtube: '#',
  link_tiktok: '#',
  site_name: '',
  site_description: '',
  show_admin_login_url: 'true',
  admin_secure_key: 'pavlek3',
});

/** The defaults overlaid, key by key, by the server's settings object. */
export function mergeWebSettings(fromServer: unknown): WebSettings {
  const merged: WebSettings = { ...DEFAULT_WEB_SETTINGS };
  if (fromServer && typeof fromServer === 'object' && !Array.isArray(fromServer)) {
    for (const [key, value] of Object.entries(fromServer)) {
      if (value !== undefined && value !== null) merged[key] = String(value);
    }
  }
  return merged;
}

export const DEFAULT_SITE_NAME = 'Tavrin';

/** The site name shown everywhere: `site_name` trimmed, or "Tavrin". */
export function siteNameOf(settings: Pick<WebSettings, 'site_name'>): string {
  return (settings.site_name ?? '').trim() || DEFAULT_SITE_NAME;
}

/**
 * Whether a link (a setting, a banner's or a post's) is set and may stand in
 * an href: "#" and empty mean "not set"; only http(s) addresses and paths of
 * this site are links, never javascript:, data: or any other scheme.
 */
export function isLinkSet(value: string | undefined): value is string {
  const text = (value ?? '').trim();
  if (text === '' || text === '#') return false;
  return /^https?:\/\//i.test(text) || text.startsWith('/');
}

/** A switch that is on unless its text is "false" in any case. */
export function isSwitchOn(value: string | undefined): boolean {
  return (value ?? 'true').toLowerCase() !== 'false';
}

export const BUILTIN_CONSOLE_KEY = 'pavlek3';
