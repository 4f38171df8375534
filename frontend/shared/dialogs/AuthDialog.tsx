import { useLayoutEffect, useState } from 'react';

import { OPEN_AUTH_MODAL, type OpenAuthModalDetail } from '../api/auth-modal-event';
import { lazyPart } from '../lazy-part';
import type { AuthDialogRequest } from './AuthDialogPanel';

const AuthDialogPanel = lazyPart(
  () => import('./AuthDialogPanel').then((module) => module.AuthDialogPanel),
  'the sign-in dialog',
);

/**
 * The sign-in and register dialog. Hidden until a page dispatches
 * "open-auth-modal"; its code loads with the first such order, and from then
 * on it stays mounted, so its fields keep their values while it is closed.
 */
export function AuthDialog() {
  const [request, setRequest] = useState<AuthDialogRequest | null>(null);

  // Listening starts in the same commit that puts the header's "Đăng nhập"
  // on screen, before the browser paints it: a passive effect would run only
  // after paint, and a click in between would be lost.
  useLayoutEffect(() => {
    const onOpen = (event: Event) => {
      const tab = (event as CustomEvent<OpenAuthModalDetail | null>).detail?.tab ?? 'login';
      setRequest((last) => ({ tab, serial: (last?.serial ?? 0) + 1 }));
    };
    window.addEventListener(OPEN_AUTH_MODAL, onOpen);
    return () => window.removeEventListener(OPEN_AUTH_MODAL, onOpen);
  }, []);

  return request ? <AuthDialogPanel request={request} /> : null;
}
