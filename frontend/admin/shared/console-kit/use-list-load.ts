import { useCallback, useEffect, useState } from 'react';

/**
 * A console list loaded on mount and on `reload()`. A failed load keeps the
 * rows as they were and calls `onFailure` (pages whose failure is silent
 * pass nothing).
 */
export function useListLoad<T>(fetchRows: () => Promise<T[]>, onFailure?: () => void) {
  const [rows, setRows] = useState<T[]>([]);
  const [loading, setLoading] = useState(true);

  const reload = useCallback(async () => {
    setLoading(true);
    try {
      setRows(await fetchRows());
    } catch {
      onFailure?.();
    } finally {
      setLoading(false);
    }
  }, [fetchRows, onFailure]);

  useEffect(() => {
    void reload();
  }, [reload]);

  return { rows, loading, reload };
}
