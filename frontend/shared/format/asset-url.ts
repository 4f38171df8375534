// Media addresses from the portal API. Uploaded media live at the API's
// origin without its "/api" root, so a stored path such as "uploads/a.png"
// is joined to the base with that root taken off.

const ABSOLUTE = /^(?:https?:|\/\/|data:|blob:)/i;

/** The media path as an address to load: absolute ones unchanged, others joined to `base`. */
export function resolveAssetUrl(path: unknown, base?: string | null): string {
  const text = String(path ?? '').trim();
  if (!text) return '';
  if (ABSOLUTE.test(text)) return text;
  const sitePath = text.startsWith('/') ? text : `/${text}`;
  if (!base) return sitePath;
  const origin = base.replace(/\/api\/?$/, '').replace(/\/$/, '');
  return origin + sitePath;
}

const IMAGE_SRC = /(<img\b[^>]*?\bsrc\s*=\s*)(["'])(.*?)\2/gi;
const KEPT_SRC = /^(?:https?:|\/\/|data:)/i;

/** Article HTML with every relative image source resolved against `base`. */
export function rewriteContentImages(html: unknown, base?: string | null): string {
  const text = typeof html === 'string' ? html : '';
  if (!text) return '';
  return text.replace(IMAGE_SRC, (whole, opening: string, quote: string, src: string) =>
    KEPT_SRC.test(src) ? whole : `${opening}${quote}${resolveAssetUrl(src, base)}${quote}`,
  );
}
