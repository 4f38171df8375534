import { useMemo, useRef } from 'react';

/**
 * Work that runs at most once at a time per key (a row's delete): `run`
 * refuses a key whose work is still running, and `running` lets a caller
 * skip its confirmation for such a key. A double click on a row's delete
 * thus asks and deletes once, while a delete cancelled at the confirmation
 * can be started again at once.
 */
export function useOneRunPerKey() {
  const keys = useRef(new Set<string>());
  return useMemo(
    () => ({
      running: (key: string) => keys.current.has(key),
      run: async (key: string, work: () => Promise<void>) => {
        if (keys.current.has(key)) return;
        keys.current.add(key);
        try {
          await work();
        } finally {
          keys.current.delete(key);
        }
      },
    }),
    [],
  );
}
