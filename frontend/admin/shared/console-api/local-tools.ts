// The launcher's file tools on the operator's own machine: the local
// endpoints of the page's own origin first, then the shell's bound object or
// the bridge's game object. Outside the launcher none of them exists.
import type { HostAnswer } from '../../../shared/host/bridge-types';
import { currentQvGame } from '../../../shared/host/qv-game';

declare global {
  interface Window {
    /** The shell's page-side runtime; `bound` holds the bound operations. */
    __tavrinShell?: { bound?: Record<string, unknown> };
  }
}

export const LOCAL_TOOLS_WAIT_MS = 5000;
export const LOCAL_TOOLS_POLL_MS = 100;
/** How long the local update.ini endpoint and a bridge call may take. */
export const UPDATE_INI_LIMIT_MS = 5000;

/** Which side answered: the shell's bound object ("host") or the bridge's qvGame ("client"). */
export type LocalToolSide = 'host' | 'client';

export interface Found<T> {
  side: LocalToolSide;
  tools: T;
}

type Callable = (...args: unknown[]) => Promise<unknown>;

function boundObject(): Record<string, unknown> | null {
  const bound = window.__tavrinShell?.bound;
  return bound && typeof bound === 'object' ? bound : null;
}

/** `names` of `owner` as functions bound to it, or null when one is missing. */
function functionsOf(owner: object | null, names: readonly string[]): Callable[] | null {
  if (!owner) return null;
  const found: Callable[] = [];
  for (const name of names) {
    const fn = (owner as Record<string, unknown>)[name];
    if (typeof fn !== 'function') return null;
    found.push((...args) => Promise.resolve(Reflect.apply(fn, owner, args)));
  }
  return found;
}

/**
 * A finder for a tool set: the bound object when it has every one of
 * `hostNames`, else qvGame when it has every one of `clientNames`.
 */
function toolFinder<T>(hostNames: readonly string[], clientNames: readonly string[], make: (fns: Callable[]) => T) {
  return (): Found<T> | null => {
    const host = functionsOf(boundObject(), hostNames);
    if (host) return { side: 'host', tools: make(host) };
    const client = functionsOf(currentQvGame(), clientNames);
    if (client) return { side: 'client', tools: make(client) };
    return null;
  };
}

/**
 * Looks for a tool set at once and then every 100 ms; answers the first find,
 * or null once `limitMs` has passed without one.
 */
export function waitForLocalTools<T>(find: () => Found<T> | null, limitMs = LOCAL_TOOLS_WAIT_MS): Promise<Found<T> | null> {
  const startedAt = Date.now();
  return new Promise((resolve) => {
    const look = () => {
      const found = find();
      if (found) resolve(found);
      else if (Date.now() - startedAt >= limitMs) resolve(null);
      else setTimeout(look, LOCAL_TOOLS_POLL_MS);
    };
    look();
  });
}

export interface UpdateIniTools {
  write(url: string, token: string): Promise<HostAnswer>;
  read(token: string): Promise<HostAnswer>;
}

export const findUpdateIniTools = toolFinder<UpdateIniTools>(
  ['CreateUpdateIni', 'InspectUpdateIni'],
  ['createUpdateIni', 'inspectUpdateIni'],
  ([write, read]) => ({
    write: (url, token) => write!(url, token) as Promise<HostAnswer>,
    read: (token) => read!(token) as Promise<HostAnswer>,
  }),
);

export interface ManifestTool {
  create(sourceDir: string, outputFile: string): Promise<HostAnswer>;
}

export const findManifestTool = toolFinder<ManifestTool>(['CreateUpdateManifest'], ['createUpdateManifest'], ([create]) => ({
  create: (sourceDir, outputFile) => create!(sourceDir, outputFile) as Promise<HostAnswer>,
}));

/** Rejects with `text` when `work` has not settled within `limitMs`; the work itself goes on. */
export function withTimeLimit<T>(work: Promise<T>, limitMs: number, text: string): Promise<T> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const expired = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error(text)), limitMs);
  });
  return Promise.race([work, expired]).finally(() => clearTimeout(timer));
}

/**
 * One call to a local endpoint. Answers its JSON object for a 2xx reply;
 * fails for any other status, a network failure, a body that is not a JSON
 * object, or when `limitMs` (0: none) passes first.
 */
async function callLocalEndpoint(path: string, init: RequestInit, limitMs: number): Promise<HostAnswer> {
  const controller = new AbortController();
  const timer = limitMs > 0 ? setTimeout(() => controller.abort(), limitMs) : undefined;
  try {
    const response = await fetch(path, { ...init, cache: 'no-store', signal: controller.signal });
    if (!response.ok) throw new Error(`${path}: HTTP ${response.status}`);
    const body: unknown = await response.json();
    if (!body || typeof body !== 'object' || Array.isArray(body)) throw new Error(`${path}: not a JSON object`);
    return body as HostAnswer;
  } finally {
    clearTimeout(timer);
  }
}

const jsonPost = (body: unknown): RequestInit => ({
  method: 'POST',
  headers: { 'Content-Type': 'application/json' },
  body: JSON.stringify(body),
});

export function writeUpdateIniLocally(apiBaseUrl: string): Promise<HostAnswer> {
  return callLocalEndpoint('/__local/update-ini', jsonPost({ apiBaseUrl }), UPDATE_INI_LIMIT_MS);
}

export function readUpdateIniLocally(): Promise<HostAnswer> {
  return callLocalEndpoint('/__local/update-ini', { method: 'GET' }, UPDATE_INI_LIMIT_MS);
}

/** Hashes a whole folder: no time limit. */
export function createManifestLocally(sourceDir: string, outputFile: string): Promise<HostAnswer> {
  return callLocalEndpoint('/__local/update-manifest', jsonPost({ sourceDir, outputFile }), 0);
}
