import { useCallback, useRef } from 'react';

/**
 * Runs `work` for a key unless work for the same key is still running, so a
 * double click on a row's delete asks (and deletes) once: the second click
 * arrives while the first one's request is out and is refused at once.
 */
export function useOneRunPerKey() {
  const running = useRef(new Set<string>());
  return useCallback(async (key: string, work: () => Promise<void>) => {
    if (running.current.has(key)) return;
    running.current.add(key);
    try {
      await work();
    } finally {
      running.current.delete(key);
    }
  }, []);
}
