import { useEffect, useState } from 'react';

import type { QvGame } from './bridge-types';

/** The bridge's game object, or null when the page runs outside the launcher. */
export function currentQvGame(): QvGame | null {
  if (typeof window === 'undefined') return null;
  const game = window.qvGame;
  return typeof game === 'object' && game !== null ? game : null;
}

/**
 * The bridge's game object for a component. The bridge script runs before the
 * bundles, so it is normally there at the first render; "qv:host-ready" is
 * also watched so that a late bridge is picked up.
 */
export function useQvGame(): QvGame | null {
  const [game, setGame] = useState<QvGame | null>(currentQvGame);
  useEffect(() => {
    const recheck = () => setGame(currentQvGame());
    recheck();
    window.addEventListener('qv:host-ready', recheck);
    return () => window.removeEventListener('qv:host-ready', recheck);
  }, []);
  return game;
}
