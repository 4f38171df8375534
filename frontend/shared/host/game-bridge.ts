// Reaching the launcher's game object from a page: (re)loading the bridge
// script, waiting for qvGame, and calling its functions with one forced
// reload when the bridge reports it is not ready. Waiting is by event, never
// by looking again on a timer: qvGame can only appear when a bridge script
// runs, and each run ends in its element's load or in "qv:host-ready".

import type { QvGame } from './bridge-types';
import { currentQvGame } from './qv-game';

export const BRIDGE_NOT_READY = 'Host bridge chưa sẵn sàng, vui lòng chờ vài giây rồi thử lại';
export const BRIDGE_MISSING_FUNCTION = 'Host bridge thiếu hàm ';
const BRIDGE_SCRIPT_ID = 'qv-host-bridge-dynamic';

let loading: Promise<void> | null = null;

/**
 * Loads "/host-bridge.js" again as a fresh script element. Without `force`
 * it succeeds at once when qvGame exists and joins a load under way; a load
 * is forgotten once it settles.
 */
export function loadHostBridge(force = false): Promise<void> {
  if (!force) {
    if (currentQvGame()) return Promise.resolve();
    if (loading) return loading;
  }
  document.getElementById(BRIDGE_SCRIPT_ID)?.remove();
  const script = document.createElement('script');
  script.id = BRIDGE_SCRIPT_ID;
  script.src = `/host-bridge.js?v=${Date.now()}`;
  script.async = false;
  const load = new Promise<void>((resolve, reject) => {
    script.addEventListener('load', () => resolve(), { once: true });
    script.addEventListener('error', () => reject(new Error('Không nạp được Host bridge')), { once: true });
  });
  const settled = load.finally(() => {
    if (loading === settled) loading = null;
    recheckWaiters();
  });
  loading = settled;
  document.head.appendChild(script);
  return settled;
}

const waiters = new Set<() => void>();

function recheckWaiters() {
  for (const recheck of [...waiters]) recheck();
}

/** How long to wait for qvGame, and what to do when that time is up. */
export interface BridgeWaitLimit {
  ms: number;
  expired(): void;
}

/**
 * Calls `found` with qvGame once it exists: at once, on "qv:host-ready", or
 * when a bridge script loaded by this page finishes. With a `limit`, a missing
 * bridge script is loaded and `limit.expired` runs instead when the time
 * passes first. Returns a function that stops waiting; `found` and `expired`
 * run at most once, and never after it.
 */
export function whenGameBridge(found: (game: QvGame) => void, limit?: BridgeWaitLimit): () => void {
  const now = currentQvGame();
  if (now) {
    found(now);
    return () => undefined;
  }
  let timer: ReturnType<typeof setTimeout> | null = null;
  const stop = () => {
    waiters.delete(recheck);
    window.removeEventListener('qv:host-ready', recheck);
    if (timer !== null) clearTimeout(timer);
    timer = null;
  };
  const recheck = () => {
    const game = currentQvGame();
    if (!game) return;
    stop();
    found(game);
  };
  waiters.add(recheck);
  window.addEventListener('qv:host-ready', recheck);
  if (limit) {
    timer = setTimeout(() => {
      timer = null;
      stop();
      limit.expired();
    }, limit.ms);
    loadHostBridge().catch(() => undefined);
  }
  return stop;
}

/** Resolves with qvGame once it exists, loading the bridge script when it is missing; fails after `limitMs`. */
export function waitForGameBridge(limitMs = 12_000): Promise<QvGame> {
  return new Promise((resolve, reject) => {
    whenGameBridge(resolve, { ms: limitMs, expired: () => reject(new Error(BRIDGE_NOT_READY)) });
  });
}

/** A failure's own text: the failure itself when it is text, else its message. */
export function failureMessage(failure: unknown): string {
  if (typeof failure === 'string') return failure;
  if (failure && typeof failure === 'object' && 'message' in failure) {
    const message = (failure as { message: unknown }).message;
    return typeof message === 'string' ? message : String(message ?? '');
  }
  return failure == null ? '' : String(failure);
}

const NOT_READY_TEXT = /host bridge chưa sẵn sàng|bridge.*(?:ready|sẵn sàng)/i;

type GameFunction = Exclude<keyof QvGame, 'onProgress'>;
type Answer<N extends GameFunction> = Awaited<ReturnType<QvGame[N]>>;

/** qvGame's function `name`, bound to it; fails when the bridge lacks it. */
function lookup(game: QvGame, name: GameFunction): (args: unknown[]) => Promise<unknown> {
  const fn = (game as unknown as Record<string, unknown>)[name];
  if (typeof fn !== 'function') throw new Error(BRIDGE_MISSING_FUNCTION + name);
  return async (args) => Reflect.apply(fn, game, args) as unknown;
}

/**
 * Calls qvGame[name](...args). A failure saying the bridge is not ready
 * reloads the bridge script and tries once more; that second failure, like
 * every other failure, reaches the caller.
 */
export async function callGameBridge<N extends GameFunction>(
  name: N,
  ...args: Parameters<QvGame[N]>
): Promise<Answer<N>> {
  const first = lookup(await waitForGameBridge(), name);
  try {
    return (await first(args)) as Answer<N>;
  } catch (failure) {
    if (!NOT_READY_TEXT.test(failureMessage(failure))) throw failure;
  }
  await loadHostBridge(true).catch(() => undefined);
  const second = lookup(await waitForGameBridge(8_000), name);
  return (await second(args)) as Answer<N>;
}
