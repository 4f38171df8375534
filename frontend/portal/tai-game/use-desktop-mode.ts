import { useEffect, useState } from 'react';

import { whenGameBridge } from '../../shared/host/game-bridge';
import { currentQvGame } from '../../shared/host/qv-game';

/**
 * Whether the page runs inside the launcher: true once the bridge's game
 * object exists, which a bridge script announces when it runs.
 */
export function useDesktopMode(): boolean {
  const [desktop, setDesktop] = useState(() => currentQvGame() !== null);
  useEffect(() => {
    if (desktop) return;
    return whenGameBridge(() => setDesktop(true));
  }, [desktop]);
  return desktop;
}
