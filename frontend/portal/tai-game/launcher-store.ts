// The game page's state, outside React so that every event and flow step
// updates it in order, while the view re-renders at most once per animation
// frame however fast progress records arrive.

import type { Progress, UpdateItem } from '../../shared/host/bridge-types';
import { coalescePerFrame } from '../../shared/host/next-frame';
import type { CheckAnswer, InstallState, LauncherConfig, LauncherState } from './game-page-logic';

/** The last progress shown: at least a percent and a message, plus whatever the record carried. */
export type ShownProgress = Partial<Progress> & { percent?: number; message?: string };

export interface LauncherModel {
  config: LauncherConfig | null;
  install: InstallState | null;
  state: LauncherState;
  progress: ShownProgress;
  pending: UpdateItem[];
  lastCheck: CheckAnswer | null;
  checkedThisLoad: boolean;
  error: string;
}

export const INITIAL_MODEL: Readonly<LauncherModel> = Object.freeze({
  config: null,
  install: null,
  state: 'idle',
  progress: { percent: 0, message: '' },
  pending: [],
  lastCheck: null,
  checkedThisLoad: false,
  error: '',
});

export interface LauncherStore {
  /** The current model, with every change applied so far. */
  get(): LauncherModel;
  set(patch: Partial<LauncherModel>): void;
  /** The model as last shown; changes once per frame at most. */
  published(): LauncherModel;
  subscribe(listener: () => void): () => void;
  /** Stops pending frame work when the page goes away. */
  dispose(): void;
}

export function createLauncherStore(initial: Partial<LauncherModel> = {}): LauncherStore {
  let current: LauncherModel = { ...INITIAL_MODEL, ...initial };
  let shown = current;
  const listeners = new Set<() => void>();
  const frame = coalescePerFrame(() => {
    if (shown === current) return;
    shown = current;
    for (const listener of [...listeners]) listener();
  });
  return {
    get: () => current,
    set(patch) {
      current = { ...current, ...patch };
      frame.request();
    },
    published: () => shown,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    dispose: () => frame.cancel(),
  };
}
