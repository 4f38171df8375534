import { afterEach, describe, expect, it, vi } from 'vitest';

import type { QvGame } from './bridge-types';
import { BRIDGE_NOT_READY, callGameBridge, loadHostBridge, waitForGameBridge } from './game-bridge';

const bridgeScript = () => document.getElementById('qv-host-bridge-dynamic') as HTMLScriptElement | null;

/** Settles the dynamic bridge script as the browser would once it arrives. */
async function finishBridgeLoad(outcome: 'load' | 'error' = 'load') {
  await vi.waitFor(() => expect(bridgeScript()).not.toBeNull());
  bridgeScript()!.dispatchEvent(new Event(outcome));
}

function installGame(functions: Partial<Record<keyof QvGame, (...args: unknown[]) => unknown>>) {
  window.qvGame = functions as unknown as QvGame;
}

afterEach(() => {
  delete window.qvGame;
  bridgeScript()?.remove();
  vi.useRealTimers();
});

describe('loadHostBridge', () => {
  it('succeeds at once without a script when the game object exists', async () => {
    installGame({});
    await loadHostBridge();
    expect(bridgeScript()).toBeNull();
  });

  it('adds one in-order script, shared by loads under way, and fails with its text', async () => {
    const first = loadHostBridge();
    const second = loadHostBridge();
    expect(second).toBe(first);
    const script = bridgeScript()!;
    expect(script.src).toMatch(/\/host-bridge\.js\?v=\d+$/);
    expect(script.async).toBe(false);
    expect(script.parentElement).toBe(document.head);
    await finishBridgeLoad('error');
    await expect(first).rejects.toThrow('Không nạp được Host bridge');
  });

  it('a forced load replaces the element every time', async () => {
    installGame({});
    const first = loadHostBridge(true);
    const firstScript = bridgeScript();
    await finishBridgeLoad();
    await first;
    const second = loadHostBridge(true);
    expect(bridgeScript()).not.toBe(firstScript);
    expect(document.querySelectorAll('#qv-host-bridge-dynamic')).toHaveLength(1);
    await finishBridgeLoad();
    await second;
  });
});

describe('waitForGameBridge', () => {
  it('finds a game object that appears later', async () => {
    const waiting = waitForGameBridge(5_000);
    installGame({});
    await finishBridgeLoad();
    await expect(waiting).resolves.toBe(window.qvGame);
  });

  it('fails with the not-ready text once the limit has passed', async () => {
    vi.useFakeTimers();
    const waiting = waitForGameBridge(300);
    const failed = expect(waiting).rejects.toThrow(BRIDGE_NOT_READY);
    await vi.advanceTimersByTimeAsync(400);
    await failed;
    expect(bridgeScript()).not.toBeNull();
  });
});

describe('callGameBridge', () => {
  it('calls the function with its arguments and answers its answer', async () => {
    const launch = vi.fn(async (options: unknown) => ({ got: options }));
    installGame({ launch });
    await expect(callGameBridge('launch', { resolution: '800x600' })).resolves.toEqual({
      got: { resolution: '800x600' },
    });
  });

  it('fails on a missing function without reloading', async () => {
    installGame({});
    await expect(callGameBridge('openAuto')).rejects.toThrow('Host bridge thiếu hàm openAuto');
    expect(bridgeScript()).toBeNull();
  });

  it('passes other failures on at once', async () => {
    const checkUpdates = vi.fn(async () => {
      throw new Error('download HTTP 500');
    });
    installGame({ checkUpdates });
    await expect(callGameBridge('checkUpdates')).rejects.toThrow('download HTTP 500');
    expect(checkUpdates).toHaveBeenCalledTimes(1);
  });

  it.each([
    [new Error(BRIDGE_NOT_READY)],
    ['the bridge is not ready yet'],
    [new Error('Bridge chưa sẵn sàng')],
  ])('reloads the bridge once after %j and calls again', async (notReady) => {
    const getConfig = vi.fn().mockRejectedValueOnce(notReady).mockResolvedValueOnce({ appTitle: 'Tavrin' });
    installGame({ getConfig });
    const answer = callGameBridge('getConfig');
    await finishBridgeLoad();
    await expect(answer).resolves.toEqual({ appTitle: 'Tavrin' });
    expect(getConfig).toHaveBeenCalledTimes(2);
  });

  it('hands the second not-ready failure to the caller', async () => {
    const ready = vi.fn().mockRejectedValue(new Error(BRIDGE_NOT_READY));
    installGame({ ready });
    const answer = callGameBridge('ready');
    const failed = expect(answer).rejects.toThrow(BRIDGE_NOT_READY);
    await finishBridgeLoad('error');
    await failed;
    expect(ready).toHaveBeenCalledTimes(2);
  });
});
