import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import type { QvGame } from '../../../shared/host/bridge-types';
import { findManifestTool, findUpdateIniTools, waitForLocalTools, withTimeLimit } from './local-tools';

const ok = () => Promise.resolve({ ok: true });

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
  delete window.__tavrinShell;
  delete window.qvGame;
});

describe('waitForLocalTools', () => {
  it('finds the bound object at once, before qvGame', async () => {
    window.__tavrinShell = { bound: { CreateUpdateIni: ok, InspectUpdateIni: ok } };
    window.qvGame = { createUpdateIni: ok, inspectUpdateIni: ok } as unknown as QvGame;
    const found = await waitForLocalTools(findUpdateIniTools);
    expect(found?.side).toBe('host');
  });

  it('takes qvGame when the bound object lacks one of the two operations', async () => {
    window.__tavrinShell = { bound: { CreateUpdateIni: ok } };
    window.qvGame = { createUpdateIni: ok, inspectUpdateIni: ok } as unknown as QvGame;
    expect((await waitForLocalTools(findUpdateIniTools))?.side).toBe('client');
  });

  it('picks up a bridge that arrives later, at the next 100 ms look', async () => {
    let settled: unknown = 'waiting';
    void waitForLocalTools(findManifestTool).then((found) => (settled = found?.side));
    await vi.advanceTimersByTimeAsync(250);
    expect(settled).toBe('waiting');
    window.qvGame = { createUpdateManifest: ok } as unknown as QvGame;
    await vi.advanceTimersByTimeAsync(99);
    expect(settled).toBe('client');
  });

  it('answers nothing once 5000 ms have passed, not before', async () => {
    window.qvGame = { createUpdateIni: ok } as unknown as QvGame;
    let settled: unknown = 'waiting';
    void waitForLocalTools(findUpdateIniTools).then((found) => (settled = found));
    await vi.advanceTimersByTimeAsync(4900);
    expect(settled).toBe('waiting');
    await vi.advanceTimersByTimeAsync(100);
    expect(settled).toBeNull();
  });

  it('calls the bound operation on its owner with the arguments', async () => {
    const calls: unknown[][] = [];
    const bound = {
      CreateUpdateManifest(this: unknown, ...args: unknown[]) {
        calls.push([this === bound, ...args]);
        return Promise.resolve({ success: true });
      },
    };
    window.__tavrinShell = { bound };
    const found = await waitForLocalTools(findManifestTool);
    expect(await found?.tools.create('./src', './out/list.pak')).toEqual({ success: true });
    expect(calls).toEqual([[true, './src', './out/list.pak']]);
  });
});

describe('withTimeLimit', () => {
  it('fails with the given text when the work is late, and passes an answer in time', async () => {
    const late = withTimeLimit(new Promise(() => undefined), 5000, 'Host bridge không phản hồi khi tạo update.ini');
    const caught = late.catch((error: Error) => error.message);
    await vi.advanceTimersByTimeAsync(5000);
    expect(await caught).toBe('Host bridge không phản hồi khi tạo update.ini');
    await expect(withTimeLimit(Promise.resolve(7), 5000, 'x')).resolves.toBe(7);
  });
});
