import { useLayoutEffect, useRef, useState } from 'react';

import { OPEN_AUTH_MODAL, type AuthTab, type OpenAuthModalDetail } from '../api/auth-modal-event';
import { lazyPart } from '../lazy-part';
import type { AuthDialogPanelProps, OpenDialog } from './AuthDialogPanel';

const AuthDialogPanel = lazyPart<AuthDialogPanelProps>(
  () => import('./AuthDialogPanel').then((module) => module.AuthDialogPanel),
  'the sign-in dialog',
);

/**
 * The sign-in and register dialog. Hidden until a page dispatches
 * "open-auth-modal"; its code loads with the first such order, and from then
 * on it stays mounted, so its fields keep their values while it is closed.
 */
export function AuthDialog() {
  // The first order's tab (the latest, if more come while the code loads).
  const [firstTab, setFirstTab] = useState<AuthTab | null>(null);
  const opener = useRef<OpenDialog | null>(null);

  // Listening starts in the same commit that puts the header's "Đăng nhập"
  // on screen, before the browser paints it: a passive effect would run only
  // after paint, and a click in between would be lost.
  useLayoutEffect(() => {
    const onOpen = (event: Event) => {
      const tab = (event as CustomEvent<OpenAuthModalDetail | null>).detail?.tab ?? 'login';
      if (opener.current) opener.current(tab);
      else setFirstTab(tab);
    };
    window.addEventListener(OPEN_AUTH_MODAL, onOpen);
    return () => window.removeEventListener(OPEN_AUTH_MODAL, onOpen);
  }, []);

  return firstTab ? <AuthDialogPanel firstTab={firstTab} opener={opener} /> : null;
}
