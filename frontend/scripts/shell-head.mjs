// The rules every page file's opening must follow, shared by the post-build
// step and the tests.

export const BRIDGE_TAG = '<script src="/host-bridge.js"></script>';

/**
 * Checks the opening of a page (without its byte-order mark).
 * @param {string} html
 * @returns {string | null} what is wrong, or null when the opening is right
 */
export function checkShellHead(html) {
  const htmlTag = /<html\b[^>]*>/i.exec(html);
  if (!htmlTag) return 'no <html> element';
  if (!/\slang="vi"/.test(htmlTag[0])) return `document language is not "vi": ${htmlTag[0]}`;
  const head = /<head\b[^>]*>/i.exec(html);
  if (!head) return 'no <head> element';
  const afterHead = html.slice(head.index + head[0].length).trimStart();
  if (!afterHead.startsWith(BRIDGE_TAG)) {
    return `the first element of <head> is not ${BRIDGE_TAG}: ${afterHead.slice(0, 120)}`;
  }
  return null;
}
