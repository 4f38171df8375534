import type { QvGame } from './bridge-types';

/** The bridge's game object, or null when the page runs outside the launcher. */
export function currentQvGame(): QvGame | null {
  if (typeof window === 'undefined') return null;
  const game = window.qvGame;
  return typeof game === 'object' && game !== null ? game : null;
}
