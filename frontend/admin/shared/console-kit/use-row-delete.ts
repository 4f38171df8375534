import { useCallback, useRef } from 'react';

/**
 * A list row's delete, the same on every console list. `deleteRow(key,
 * question, work)` asks `question` and runs `work` when the operator agrees,
 * at most once at a time per key: while a key's delete runs, another press
 * neither asks nor deletes. A double click on a row's delete thus asks and
 * deletes once, while a delete cancelled at the question can be started again
 * at once.
 */
export function useRowDelete(): (key: string, question: string, work: () => Promise<void>) => void {
  const running = useRef(new Set<string>());
  return useCallback((key, question, work) => {
    if (running.current.has(key) || !window.confirm(question)) return;
    running.current.add(key);
    void work().finally(() => running.current.delete(key));
  }, []);
}
