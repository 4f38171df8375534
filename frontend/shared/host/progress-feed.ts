// The pages' one way to follow the launcher's "game:progress" records. The
// game page and the self-update overlay both listen here; the feed holds a
// single subscription to the bridge while anyone listens and hands each
// record to every listener in the order they joined.

import type { Progress, QvGame } from './bridge-types';
import { whenGameBridge } from './game-bridge';

type Listener = (record: Progress) => void;

export interface FollowOptions {
  /**
   * Give up when the bridge has not come within this many milliseconds (the
   * listener then never hears a record), and load the bridge script when it
   * is missing. Without it the listener waits as long as the page lives.
   */
  waitMs?: number;
}

const listeners = new Set<{ callback: Listener }>();
/** Ends the feed's wait for the bridge, or its subscription once made. */
let disconnect: (() => void) | null = null;
let live = false;

function deliver(record: Progress) {
  for (const listener of [...listeners]) {
    if (!listeners.has(listener)) continue;
    try {
      listener.callback(record);
    } catch (failure) {
      // One listener's fault must not cost the others this record.
      setTimeout(() => {
        throw failure;
      });
    }
  }
}

function connect() {
  let unsubscribe: (() => void) | null = null;
  const stopWaiting = whenGameBridge((game: QvGame) => {
    if (typeof game.onProgress !== 'function') return;
    const off = game.onProgress(deliver);
    unsubscribe = typeof off === 'function' ? off : null;
    live = true;
  });
  disconnect = () => {
    stopWaiting();
    unsubscribe?.();
    unsubscribe = null;
    live = false;
  };
}

/**
 * Hands every "game:progress" record to `callback` from the moment the
 * bridge offers them until the returned function is called. Leaving before
 * the bridge came means `callback` never runs.
 */
export function followProgress(callback: Listener, options: FollowOptions = {}): () => void {
  const listener = { callback };
  let stopLimit: () => void = () => undefined;
  const leave = () => {
    stopLimit();
    if (!listeners.delete(listener)) return;
    if (listeners.size === 0 && disconnect) {
      const end = disconnect;
      disconnect = null;
      end();
    }
  };

  listeners.add(listener);
  if (!disconnect) connect();
  if (options.waitMs !== undefined && !live) {
    stopLimit = whenGameBridge(() => undefined, { ms: options.waitMs, expired: leave });
  }
  return leave;
}
