// Toast notifications: one area at the top right, in the site's colours.
// The toast library loads with the first notification of a page, and the
// area mounts then; most page loads show none.

import { useSyncExternalStore } from 'react';

import { lazyPart } from './lazy-part';

type ToastModule = typeof import('react-hot-toast');

let toastModule: Promise<ToastModule> | null = null;
const wantedListeners = new Set<() => void>();

function loadToasts(): Promise<ToastModule> {
  if (!toastModule) {
    toastModule = import('react-hot-toast');
    for (const listener of [...wantedListeners]) listener();
  }
  return toastModule;
}

function show(kind: 'success' | 'error', text: string) {
  loadToasts().then(
    ({ default: toast }) => toast[kind](text),
    (failure: unknown) => console.error(`Failed to show the notification "${text}":`, failure),
  );
}

export function notifySuccess(text: string) {
  show('success', text);
}

export function notifyError(text: string) {
  show('error', text);
}

const ToastList = lazyPart(() => import('./toast-list').then((module) => module.ToastList), 'the notification area');

const subscribeWanted = (listener: () => void) => {
  wantedListeners.add(listener);
  return () => wantedListeners.delete(listener);
};
const toastsWanted = () => toastModule !== null;

/** The area toasts appear in; mounted once at the root, it loads with the first toast. */
export function ToastArea() {
  const wanted = useSyncExternalStore(subscribeWanted, toastsWanted, toastsWanted);
  return wanted ? <ToastList /> : null;
}
