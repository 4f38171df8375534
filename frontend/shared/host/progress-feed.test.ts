import { afterEach, describe, expect, it, vi } from 'vitest';

import type { Progress, QvGame } from './bridge-types';
import { followProgress } from './progress-feed';

/** A bridge game object whose onProgress subscriptions the test can drive and count. */
function installGame() {
  const callbacks = new Set<(record: Progress) => void>();
  const onProgress = vi.fn((callback: (record: Progress) => void) => {
    callbacks.add(callback);
    return () => callbacks.delete(callback);
  });
  window.qvGame = { onProgress } as unknown as QvGame;
  return {
    onProgress,
    subscribers: () => callbacks.size,
    emit: (record: Partial<Progress>) => callbacks.forEach((callback) => callback(record as Progress)),
  };
}

const record = (percent: number) => ({ phase: 'download', percent }) as Progress;
const stops: Array<() => void> = [];
function follow(options?: { waitMs?: number }) {
  const seen: Progress[] = [];
  stops.push(followProgress((r) => seen.push(r), options));
  return { seen, stop: stops.at(-1)! };
}

afterEach(() => {
  stops.splice(0).forEach((stop) => stop());
  delete window.qvGame;
  document.getElementById('qv-host-bridge-dynamic')?.remove();
  vi.useRealTimers();
});

describe('followProgress', () => {
  it('gives every listener each record through one bridge subscription, until the last one leaves', () => {
    const game = installGame();
    const page = follow({ waitMs: 5000 });
    const overlay = follow();
    game.emit(record(10));
    expect(game.onProgress).toHaveBeenCalledTimes(1);
    expect(page.seen).toEqual([record(10)]);
    expect(overlay.seen).toEqual([record(10)]);

    page.stop();
    game.emit(record(20));
    expect(page.seen).toEqual([record(10)]);
    expect(overlay.seen).toEqual([record(10), record(20)]);
    expect(game.subscribers()).toBe(1);

    overlay.stop();
    expect(game.subscribers()).toBe(0);
    follow();
    expect(game.onProgress).toHaveBeenCalledTimes(2);
  });

  it('subscribes when a bridge announces itself later, without timers', () => {
    vi.useFakeTimers();
    const overlay = follow();
    expect(vi.getTimerCount()).toBe(0);
    const game = installGame();
    window.dispatchEvent(new Event('qv:host-ready'));
    game.emit(record(5));
    expect(overlay.seen).toEqual([record(5)]);
  });

  it('subscribes when the bridge script it loaded has run', async () => {
    follow({ waitMs: 5000 });
    const script = document.getElementById('qv-host-bridge-dynamic')!;
    expect(script).not.toBeNull();
    const game = installGame();
    script.dispatchEvent(new Event('load'));
    await vi.waitFor(() => expect(game.onProgress).toHaveBeenCalledTimes(1));
  });

  it('drops a listener whose wait ran out, while one without a limit keeps waiting', async () => {
    vi.useFakeTimers();
    const page = follow({ waitMs: 5000 });
    const overlay = follow();
    await vi.advanceTimersByTimeAsync(5000);
    const game = installGame();
    window.dispatchEvent(new Event('qv:host-ready'));
    game.emit(record(1));
    expect(page.seen).toEqual([]);
    expect(overlay.seen).toEqual([record(1)]);
  });

  it('never subscribes for a listener that left before the bridge came', () => {
    const { stop } = follow({ waitMs: 5000 });
    stop();
    const game = installGame();
    window.dispatchEvent(new Event('qv:host-ready'));
    expect(game.onProgress).not.toHaveBeenCalled();
  });

  it('still hands a record to the others when one listener throws', () => {
    vi.useFakeTimers();
    const game = installGame();
    stops.push(
      followProgress(() => {
        throw new Error('listener fault');
      }),
    );
    const overlay = follow();
    game.emit(record(7));
    expect(overlay.seen).toEqual([record(7)]);
    expect(() => vi.runOnlyPendingTimers()).toThrow('listener fault');
  });
});
