import { useEffect, useRef } from 'react';

import { useWebSetting } from '../settings/WebSettingProvider';
import { CONSOLE_LOGIN_PATH, activeConsoleKey } from './console-key';
import { createKeySequence } from './key-sequence';

const KEY_GAP_MS = 2500;

/** Only one move per page load, whichever listener asks first. */
let moveStarted = false;

/** Opens the console sign-in page when the console key is typed on a page. */
export function AdminKeyListener() {
  const { settings } = useWebSetting();
  const key = useRef(activeConsoleKey(settings.admin_secure_key));
  key.current = activeConsoleKey(settings.admin_secure_key);

  useEffect(() => {
    const sequence = createKeySequence({
      sequence: () => key.current,
      gapMs: KEY_GAP_MS,
      onMatch: () => {
        if (moveStarted || window.location.pathname === CONSOLE_LOGIN_PATH) return;
        moveStarted = true;
        window.location.assign(CONSOLE_LOGIN_PATH);
      },
    });
    const listener = (event: KeyboardEvent) => sequence.handle(event);
    window.addEventListener('keydown', listener, true);
    return () => {
      window.removeEventListener('keydown', listener, true);
      sequence.dispose();
    };
  }, []);

  return null;
}
