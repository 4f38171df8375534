// @vitest-environment node
import { describe, expect, it, vi } from 'vitest';

import type { Progress } from '../../shared/host/bridge-types';
import { DEFAULT_LAUNCHER_OPTIONS } from './game-page-logic';
import {
  applyPendingUpdates,
  applyProgressRecord,
  bootDesktop,
  checkForUpdates,
  downloadFullGame,
  downloadThroughBrowser,
  enterGame,
  openAutoTool,
  reloadConfig,
  stopWork,
  verifyAndRepair,
  type BridgeFunction,
  type FlowContext,
} from './launcher-flows';
import { createLauncherStore, type LauncherModel } from './launcher-store';

type Behaviour = unknown | ((...args: unknown[]) => unknown);

const UPDATE_HOST = { hasUpdateHost: true, exeName: 'demo.exe' };
const ITEMS = [
  { relPath: 'data/a.pak', hash: 'aa', size: 1024 },
  { relPath: 'game.exe', hash: 'bb', size: 2048 },
];

/** A launcher backend double: each function answers its behaviour, and every call is recorded. */
function rig(behaviours: Partial<Record<BridgeFunction, Behaviour>> = {}, model: Partial<LauncherModel> = {}) {
  const calls: Array<[BridgeFunction, unknown[]]> = [];
  const toasts: string[] = [];
  const alerts: string[] = [];
  const defaults: Partial<Record<BridgeFunction, Behaviour>> = {
    ready: true,
    reloadConfig: { ok: true, config: UPDATE_HOST },
    checkInstalled: { installed: true, exeSize: 4096 },
    checkUpdates: { updates: [], upToDate: true },
    applyUpdates: { updated: 0, failed: [] },
    launch: {},
  };
  const all = { ...defaults, ...behaviours };
  const store = createLauncherStore(model);
  const ctx: FlowContext = {
    store,
    async call(name, ...args) {
      calls.push([name, args]);
      const behaviour = all[name];
      if (behaviour instanceof Error) throw behaviour;
      return typeof behaviour === 'function' ? (behaviour as (...a: unknown[]) => unknown)(...args) : behaviour;
    },
    options: () => ({ ...DEFAULT_LAUNCHER_OPTIONS, resolution: '800x600' }),
    notifySuccess: (text) => toasts.push(`ok: ${text}`),
    notifyError: (text) => toasts.push(`error: ${text}`),
    alert: (text) => alerts.push(text),
  };
  const names = () => calls.map(([name]) => name);
  return { ctx, store, calls, names, toasts, alerts };
}

describe('Vào Game', () => {
  it('checks, updates, finds the game and launches it with the chosen options', async () => {
    const { ctx, store, calls, names } = rig({
      checkUpdates: { updates: ITEMS, upToDate: false },
      applyUpdates: { updated: 2, failed: [] },
    });
    await enterGame(ctx);
    expect(names()).toEqual(['ready', 'reloadConfig', 'checkUpdates', 'applyUpdates', 'checkInstalled', 'launch']);
    expect(calls[3]?.[1]).toEqual([ITEMS]);
    expect(calls[5]?.[1]).toEqual([expect.objectContaining({ resolution: '800x600', displayMode: 'window' })]);
    expect(store.get()).toMatchObject({
      state: 'ready',
      error: '',
      pending: [],
      checkedThisLoad: true,
      lastCheck: { updates: [], upToDate: true },
      progress: { percent: 100, message: 'Cập nhật hoàn tất, đang vào game...' },
    });
  });

  it('reuses the check of this page load the second time', async () => {
    const { ctx, store, names } = rig();
    await enterGame(ctx);
    const messages: string[] = [];
    store.subscribe(() => undefined);
    const set = store.set;
    store.set = (patch) => {
      if (patch.progress?.message) messages.push(patch.progress.message);
      set(patch);
    };
    await enterGame(ctx);
    expect(names().filter((name) => name === 'checkUpdates')).toHaveLength(1);
    expect(messages[0]).toBe('Đang chuẩn bị vào game...');
    expect(messages).toContain('Đã kiểm tra update trong phiên này, đang vào game...');
    expect(store.get().state).toBe('ready');
  });

  it.each([
    [{ installed: true }, 'ready', '', ['ready', 'reloadConfig', 'checkInstalled', 'launch']],
    [
      { installed: false },
      'error',
      'Chưa cấu hình Update Host trên server. Không thể tự cập nhật để vào game.',
      ['ready', 'reloadConfig', 'checkInstalled'],
    ],
  ])('without an update host and install %j ends %s', async (install, state, error, calls) => {
    const { ctx, store, names } = rig({ reloadConfig: { ok: true, config: { hasUpdateHost: false } }, checkInstalled: install });
    await enterGame(ctx);
    expect(names()).toEqual(calls);
    expect(store.get().state).toBe(state);
    expect(store.get().error).toBe(error);
  });

  it('keeps the stored config when the reload fails', async () => {
    const { ctx, store, names } = rig({ reloadConfig: new Error('offline') }, { config: UPDATE_HOST });
    await enterGame(ctx);
    expect(names()).toContain('checkUpdates');
    expect(store.get().config).toEqual(UPDATE_HOST);
  });

  it('keeps failed files pending and says how many failed', async () => {
    const { ctx, store } = rig({
      checkUpdates: { updates: ITEMS, upToDate: false },
      applyUpdates: { updated: 1, failed: [{ relPath: 'game.exe' }] },
    });
    await enterGame(ctx);
    expect(store.get()).toMatchObject({
      state: 'error',
      error: 'Có 1 file cập nhật thất bại. Vui lòng thử lại.',
      pending: ITEMS,
    });
  });

  it.each([
    [{ ...UPDATE_HOST, clientRootLaunchEnabled: true, clientRootLaunchFileName: 'start.sh' }, 'start.sh'],
    [UPDATE_HOST, 'demo.exe'],
  ])('names the missing launch file of %j', async (config, name) => {
    const { ctx, store } = rig({ reloadConfig: { ok: true, config }, checkInstalled: { installed: false } });
    await enterGame(ctx);
    expect(store.get().error).toBe(`Cập nhật xong nhưng chưa tìm thấy ${name}. Kiểm tra list.pak trên server.`);
  });

  it.each([
    [new Error('download data/a.pak: context canceled'), 'idle', ''],
    ['Get "https://h/x": context deadline exceeded', 'error', 'Get "https://h/x": context deadline exceeded'],
    [new Error(''), 'error', 'Không thể vào game'],
  ])('after the failure %j the state is %s', async (failure, state, error) => {
    const { ctx, store } = rig({
      checkUpdates: { updates: ITEMS },
      applyUpdates: () => {
        throw failure;
      },
    });
    await enterGame(ctx);
    expect(store.get().state).toBe(state);
    expect(store.get().error).toBe(error);
    if (state === 'idle') expect(store.get().progress).toEqual({ percent: 0, message: 'Đã dừng cập nhật' });
  });
});

describe('Kiểm tra cập nhật', () => {
  it.each([
    [{ updates: [], upToDate: true }, true, 'ready', 100, 'Game đã ở phiên bản mới nhất!'],
    [{ updates: ITEMS, upToDate: false }, true, 'idle', 0, 'Có 2 file cần cập nhật'],
    [{ updates: [], upToDate: false, message: 'Không có list.pak' }, true, 'ready', 100, 'Không có list.pak'],
    [{ upToDate: false }, false, 'idle', 100, 'Không có file cần cập nhật'],
  ])('answer %j (installed %j) ends %s at %i%% with %j', async (answer, installed, state, percent, message) => {
    const { ctx, store } = rig({ checkUpdates: answer }, { install: { installed } });
    await checkForUpdates(ctx);
    expect(store.get()).toMatchObject({ state, progress: { percent, message }, checkedThisLoad: true });
    expect(store.get().pending).toEqual((answer as { updates?: unknown[] }).updates ?? []);
  });

  it('reports a failure', async () => {
    const { ctx, store } = rig({ checkUpdates: new Error('list.pak: HTTP 404') });
    await checkForUpdates(ctx);
    expect(store.get()).toMatchObject({ state: 'error', error: 'list.pak: HTTP 404' });
  });
});

describe('the update button', () => {
  it('reports updated against requested and ignores the failed list', async () => {
    const { ctx, store, names } = rig({ applyUpdates: { updated: 1, failed: [{ relPath: 'game.exe' }] } }, { pending: ITEMS });
    await applyPendingUpdates(ctx);
    expect(store.get()).toMatchObject({
      state: 'ready',
      pending: [],
      checkedThisLoad: true,
      progress: { percent: 100, message: 'Đã cập nhật xong (1/2)' },
    });
    expect(names()).toEqual(['applyUpdates', 'checkInstalled']);
  });
});

describe('Tải Full, Dừng, Reload and Mở Auto', () => {
  it('Tải Full waits for progress records; a stop is not an error', async () => {
    const { ctx, store } = rig({ downloadInstall: new Error('download: context canceled') });
    await downloadFullGame(ctx);
    expect(store.get()).toMatchObject({ state: 'idle', error: '', progress: { message: 'Đã dừng cập nhật' } });
  });

  it('Tải Full shows its failure', async () => {
    const { ctx, store } = rig({ downloadInstall: new Error('Chưa cấu hình URL tải Game Full trong Admin.') });
    await downloadFullGame(ctx);
    expect(store.get()).toMatchObject({ state: 'error', error: 'Chưa cấu hình URL tải Game Full trong Admin.' });
  });

  it('Dừng cancels, closes download windows, and returns to idle even when both fail', async () => {
    const { ctx, store, names } = rig(
      { cancelUpdate: new Error('x'), closeDriveBrowsers: new Error('y') },
      { state: 'downloading', error: 'old' },
    );
    await stopWork(ctx);
    expect(names()).toEqual(['cancelUpdate', 'closeDriveBrowsers']);
    expect(store.get()).toMatchObject({ state: 'idle', error: '', progress: { percent: 0, message: 'Đã dừng cập nhật' } });
  });

  it.each([
    [{ ok: true, config: { appTitle: 'Mới' } }, 'ok: Đã tải config mới từ server'],
    [{ ok: false, message: 'Server không trả về config.' }, 'error: Server không trả về config.'],
    [{ ok: false }, 'error: Reload config thất bại'],
    [new Error('mất kết nối'), 'error: Lỗi: mất kết nối'],
  ])('Reload answering %j toasts %j', async (answer, toast) => {
    const { ctx, store, toasts } = rig({ reloadConfig: answer });
    await reloadConfig(ctx);
    expect(toasts).toEqual([toast]);
    if (toast.startsWith('ok')) {
      expect(store.get().config).toEqual({ appTitle: 'Mới' });
      expect(store.get().progress.message).toBe('Đã reload config từ server!');
    }
  });

  it('Mở Auto without a configured path only alerts', async () => {
    const { ctx, alerts, names } = rig({}, { config: { hasAutoPath: false } });
    await openAutoTool(ctx);
    expect(alerts).toEqual(['Không tìm thấy thư mục Auto. Vui lòng cấu hình Thư mục Auto trong trang Admin.']);
    expect(names()).toEqual([]);
  });

  it('Mở Auto shows the failure in an alert and the error box', async () => {
    const { ctx, store, alerts } = rig({ openAuto: new Error('') }, { config: { hasAutoPath: true } });
    await openAutoTool(ctx);
    expect(alerts).toEqual(['Không tìm thấy thư mục Auto']);
    expect(store.get().error).toBe('Không tìm thấy thư mục Auto');
  });
});

describe('a second start', () => {
  const ITEMS_PENDING = { pending: ITEMS };
  it.each<[string, (ctx: FlowContext) => Promise<void>, BridgeFunction, Partial<LauncherModel>]>([
    ['Vào Game', enterGame, 'launch', {}],
    ['Kiểm tra cập nhật', checkForUpdates, 'checkUpdates', {}],
    ['the update button', applyPendingUpdates, 'applyUpdates', ITEMS_PENDING],
    ['Tải Full', downloadFullGame, 'downloadInstall', {}],
    ['Tải Patch', (ctx) => downloadThroughBrowser(ctx, 'http://patch.example/p.zip'), 'openDriveBrowser', {}],
    ['Reload', reloadConfig, 'reloadConfig', {}],
    ['Mở Auto', openAutoTool, 'openAuto', { config: { hasAutoPath: true } }],
  ])('of %s in the same moment is refused; after the first ends one more runs', async (_, start, operation, model) => {
    const { ctx, names } = rig({ downloadInstall: {}, openDriveBrowser: { ok: true }, openAuto: {} }, model);
    const count = () => names().filter((name) => name === operation).length;
    await Promise.all([start(ctx), start(ctx), start(ctx)]);
    expect(count()).toBe(1);
    ctx.store.set({ state: 'idle', pending: model.pending ?? [] });
    await start(ctx);
    expect(count()).toBe(2);
  });

  it('is refused while the state is busy, whichever flow started it', async () => {
    const { ctx, names } = rig({ downloadInstall: {} }, { state: 'downloading' });
    await Promise.all([enterGame(ctx), checkForUpdates(ctx), downloadFullGame(ctx)]);
    expect(names()).toEqual([]);
  });

  it('"Tải Full" then "Vào Game" before the page re-renders starts only the download', async () => {
    let finish: (value: unknown) => void = () => undefined;
    const { ctx, names } = rig({ downloadInstall: () => new Promise((resolve) => (finish = resolve)) });
    const first = downloadFullGame(ctx);
    const second = enterGame(ctx);
    await second;
    finish({});
    await first;
    expect(names()).toEqual(['downloadInstall']);
  });
});

describe('progress records', () => {
  it.each([
    ['download', 'downloading', ''],
    ['extract', 'extracting', ''],
    ['check', 'checking-updates', ''],
    ['error', 'error', 'Giải nén lỗi'],
    ['self-update', 'updating', ''],
  ])('phase %s moves the state to %s', (phase, state, error) => {
    const { ctx, store } = rig({}, { state: 'updating' });
    const record = { phase, percent: 40, message: phase === 'error' ? 'Giải nén lỗi' : 'x' } as unknown as Progress;
    applyProgressRecord(ctx, record);
    expect(store.get().state).toBe(state);
    expect(store.get().error).toBe(error);
    expect(store.get().progress).toBe(record);
  });

  it('a record that arrives after a flow failed leaves the failure shown', () => {
    const { ctx, store } = rig({}, { state: 'error', error: 'download HTTP 404' });
    applyProgressRecord(ctx, { phase: 'download', percent: 0, message: 'Đang tải game từ máy chủ...' } as Progress);
    expect(store.get()).toMatchObject({ state: 'error', error: 'download HTTP 404' });
  });

  it('an error record without a message has the fixed text', () => {
    const { ctx, store } = rig();
    applyProgressRecord(ctx, { phase: 'error' } as unknown as Progress);
    expect(store.get().error).toBe('Tải/cài đặt thất bại');
  });

  it('done clears the error and reads the install state again', async () => {
    const { ctx, store, names } = rig({ checkInstalled: { installed: true, exeSize: 7 } }, { error: 'old', state: 'extracting' });
    applyProgressRecord(ctx, { phase: 'done', percent: 100, message: 'Cài đặt hoàn tất!' });
    expect(store.get()).toMatchObject({ state: 'ready', error: '' });
    await vi.waitFor(() => expect(store.get().install).toEqual({ installed: true, exeSize: 7 }));
    expect(names()).toEqual(['checkInstalled']);
  });

  it('tens of thousands of records are applied in order and shown once per frame', async () => {
    const { ctx, store } = rig();
    let shown = 0;
    store.subscribe(() => shown++);
    for (let i = 1; i <= 30_000; i++) {
      applyProgressRecord(ctx, { phase: 'check', percent: Math.floor(i / 300), message: `Đang kiểm tra ${i}`, checked: i });
    }
    expect(store.get().progress.message).toBe('Đang kiểm tra 30000');
    await vi.waitFor(() => expect(shown).toBe(1));
    expect(store.published().progress.message).toBe('Đang kiểm tra 30000');
    expect(store.published().state).toBe('checking-updates');
  });
});

describe('start-up inside the launcher', () => {
  it.each([
    [{ installed: true }, 'Sẵn sàng vào game'],
    [{ installed: false }, 'Sẵn sàng cập nhật từ server'],
  ])('install %j says %j', async (install, message) => {
    const { ctx, store } = rig({ getConfig: { appTitle: 'T' }, checkInstalled: install });
    await bootDesktop(ctx);
    expect(store.get()).toMatchObject({ config: { appTitle: 'T' }, install, state: 'idle', progress: { percent: 0, message } });
  });

  it('a failed check shows its text', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { ctx, store } = rig({ getConfig: new Error('') });
    await bootDesktop(ctx);
    expect(store.get().error).toBe('Không kiểm tra được trạng thái game');
    expect(errors).toHaveBeenCalledWith('[Tavrin] boot check failed:', expect.any(Error));
    errors.mockRestore();
  });
});

describe('Kiểm tra & sửa lỗi', () => {
  it.each([
    [{ checked: 7, damaged: [], repaired: 0, failed: [] }, 'ready', 'Tất cả 7 file đều nguyên vẹn', ''],
    [
      { checked: 7, damaged: [{ relPath: 'a', reason: 'missing' }, { relPath: 'b', reason: 'hash' }], repaired: 2, failed: [] },
      'ready',
      'Đã sửa 2 file lỗi hoặc bị thiếu',
      '',
    ],
    [
      { checked: 7, damaged: [{ relPath: 'a', reason: 'hash' }], repaired: 0, failed: [{ relPath: 'a', error: 'Hash mismatch' }] },
      'error',
      'Đang chuẩn bị bộ cập nhật...',
      'Có 1 file sửa thất bại. Vui lòng thử lại.',
    ],
  ])('answer %j ends %s with %j', async (answer, state, message, error) => {
    const { ctx, store, names } = rig({ verifyRepair: answer });
    await verifyAndRepair(ctx);
    expect(names()).toEqual(['ready', 'verifyRepair', 'checkInstalled']);
    expect(store.get().state).toBe(state);
    expect(store.get().progress.message).toBe(message);
    expect(store.get().error).toBe(error);
  });

  it('a stop returns to idle, and a second press while it runs starts nothing', async () => {
    let fail: (e: Error) => void = () => undefined;
    const { ctx, store, names } = rig({ verifyRepair: () => new Promise((_, reject) => (fail = reject)) });
    const first = verifyAndRepair(ctx);
    await verifyAndRepair(ctx);
    await vi.waitFor(() => expect(names()).toEqual(['ready', 'verifyRepair']));
    fail(new Error('ApplyUpdates: context canceled'));
    await first;
    expect(store.get().state).toBe('idle');
    expect(store.get().progress.message).toBe('Đã dừng cập nhật');
  });
});
