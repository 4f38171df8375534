// What the player pages know of their HTTP client without loading it: the
// client (./player-client, with axios) arrives with a page's first request,
// so the shell's first paint does not carry it.

import type { AxiosError, AxiosInstance } from 'axios';

import { openAuthModal } from './auth-modal-event';
import { expirePlayerTokens } from './player-tokens';

export const PLAYER_API_TIMEOUT_MS = 30_000;

type ClientModule = typeof import('./player-client');

let loaded: ClientModule | null = null;
let loading: Promise<ClientModule> | null = null;
const unauthorizedListeners = new Set<() => void>();

function loadClientModule(): Promise<ClientModule> {
  loading ??= import('./player-client').then(
    (module) => (loaded = module),
    (failure: unknown) => {
      // A later request tries again instead of failing for the whole page load.
      loading = null;
      throw failure;
    },
  );
  return loading;
}

/** The shared player client, loading its code on the first call. */
export async function loadPlayerApi(): Promise<AxiosInstance> {
  return (loaded ?? (await loadClientModule())).playerApi();
}

/**
 * Starts fetching the client's code without making the client (its API base
 * is read at the first request). Every page asks the portal for its settings
 * right after its first render, so the code is fetched beside the page's own
 * chunks rather than after them; a failure here is left to that request.
 */
export function preloadPlayerClient(): void {
  loadClientModule().catch(() => undefined);
}

/**
 * Calls `listener` whenever the server refuses the player's token, so the
 * session holder can drop its user. Returns the unsubscribe function.
 */
export function subscribePlayerUnauthorized(listener: () => void): () => void {
  unauthorizedListeners.add(listener);
  return () => unauthorizedListeners.delete(listener);
}

/** Ends the player session after the server refused its token. */
export function onPlayerUnauthorized() {
  expirePlayerTokens();
  for (const listener of [...unauthorizedListeners]) listener();
  openAuthModal('login');
}

/** The `message` of a failed request's answer body, or "" when it has none. */
export function answerMessage(error: unknown): string {
  const data = (error as AxiosError<{ message?: unknown }> | undefined)?.response?.data;
  const message = data && typeof data === 'object' ? data.message : undefined;
  return typeof message === 'string' ? message : '';
}

/**
 * Whether a request failed because it was cancelled by its caller. Before
 * the client's code is here no request has been sent, so none was cancelled.
 */
export function isRequestCancel(error: unknown): boolean {
  return loaded?.isCancel(error) ?? false;
}
