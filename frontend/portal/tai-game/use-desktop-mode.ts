import { useEffect, useState } from 'react';

import { currentQvGame } from '../../shared/host/qv-game';

const RECHECK_MS = 150;

/**
 * Whether the page runs inside the launcher: true once the bridge's game
 * object exists. Listens for "qv:host-ready" and re-checks every 150 ms
 * until it appears.
 */
export function useDesktopMode(): boolean {
  const [desktop, setDesktop] = useState(() => currentQvGame() !== null);
  useEffect(() => {
    if (desktop) return;
    const recheck = () => {
      if (currentQvGame()) setDesktop(true);
    };
    const timer = setInterval(recheck, RECHECK_MS);
    window.addEventListener('qv:host-ready', recheck);
    recheck();
    return () => {
      clearInterval(timer);
      window.removeEventListener('qv:host-ready', recheck);
    };
  }, [desktop]);
  return desktop;
}
