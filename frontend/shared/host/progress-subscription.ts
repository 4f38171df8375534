// Following the launcher's "game:progress" records from a page.

import type { Progress } from './bridge-types';
import { currentQvGame } from './qv-game';

/**
 * Checks every `pollMs` until the bridge offers `onProgress`, then
 * subscribes `callback`. The returned function stops the polling or ends the
 * subscription, whichever is in force.
 */
export function followProgressWhenReady(callback: (record: Progress) => void, pollMs = 150): () => void {
  let unsubscribe: (() => void) | null = null;
  let timer: ReturnType<typeof setTimeout> | null = null;
  let ended = false;

  const attempt = () => {
    timer = null;
    if (ended) return;
    const game = currentQvGame();
    if (game && typeof game.onProgress === 'function') {
      const off = game.onProgress(callback);
      unsubscribe = typeof off === 'function' ? off : null;
      return;
    }
    timer = setTimeout(attempt, pollMs);
  };
  attempt();

  return () => {
    ended = true;
    if (timer !== null) clearTimeout(timer);
    timer = null;
    unsubscribe?.();
    unsubscribe = null;
  };
}
