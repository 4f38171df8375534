// What the game page's buttons and the launcher's progress records do to
// the page state. Every flow awaits the backend through the bridge and ends
// in one of: done, "idle" after a stop, or "error" with a text.

import type { Progress, UpdateItem } from '../../shared/host/bridge-types';
import { failureMessage } from '../../shared/host/game-bridge';
import {
  asUpdateItems,
  isBusy,
  isCancelError,
  launchFileName,
  type CheckAnswer,
  type InstallState,
  type LauncherConfig,
  type LauncherOptions,
} from './game-page-logic';
import type { LauncherStore } from './launcher-store';

export type BridgeFunction =
  | 'ready'
  | 'getConfig'
  | 'reloadConfig'
  | 'checkInstalled'
  | 'checkUpdates'
  | 'applyUpdates'
  | 'cancelUpdate'
  | 'downloadInstall'
  | 'openDriveBrowser'
  | 'closeDriveBrowsers'
  | 'launch'
  | 'openAuto'
  | 'getDownloadCap'
  | 'setDownloadCap'
  | 'verifyRepair';

export interface FlowContext {
  store: LauncherStore;
  call(name: BridgeFunction, ...args: unknown[]): Promise<unknown>;
  options(): LauncherOptions;
  notifySuccess(text: string): void;
  notifyError(text: string): void;
  alert(text: string): void;
}

type AnswerMap = Record<string, unknown>;

const asMap = (value: unknown): AnswerMap | null =>
  value && typeof value === 'object' && !Array.isArray(value) ? (value as AnswerMap) : null;

/** The failure's own text, or `fallback` when it has none. */
export function failureText(failure: unknown, fallback: string): string {
  return failureMessage(failure) || fallback;
}

const STOPPED = 'Đã dừng cập nhật';

function setProgress(ctx: FlowContext, percent: number, message: string) {
  ctx.store.set({ progress: { percent, message } });
}

/** Ends a flow that failed: a stop returns to "idle", anything else shows the error. */
function endWithFailure(ctx: FlowContext, failure: unknown, fallback: string) {
  const own = failureMessage(failure);
  if (isCancelError(own)) {
    ctx.store.set({ state: 'idle', progress: { percent: 0, message: STOPPED } });
  } else {
    ctx.store.set({ state: 'error', error: own || fallback });
  }
}

/**
 * Work a button starts. "flow" covers everything that moves the page state
 * (Vào Game, checks, updates, downloads): one at a time, and never while the
 * state is busy. Reload and Mở Auto have a lane each.
 */
type Lane = 'flow' | 'reload' | 'auto';

const runningLanes = new WeakMap<LauncherStore, Set<Lane>>();

/**
 * Runs `work` unless the same lane is already running on this page: a second
 * start is refused at once, before any view has re-rendered, so a quick
 * double click (or a click in a window that paints no frames) never starts
 * an operation twice.
 */
async function exclusively(ctx: FlowContext, lane: Lane, work: () => Promise<void>): Promise<void> {
  let lanes = runningLanes.get(ctx.store);
  if (!lanes) runningLanes.set(ctx.store, (lanes = new Set()));
  if (lanes.has(lane) || (lane === 'flow' && isBusy(ctx.store.get().state))) return;
  lanes.add(lane);
  try {
    await work();
  } finally {
    lanes.delete(lane);
  }
}

async function waitForBackend(ctx: FlowContext) {
  setProgress(ctx, 0, 'Đang chuẩn bị bộ cập nhật...');
  await ctx.call('ready');
}

async function refreshInstall(ctx: FlowContext): Promise<InstallState | null> {
  const install = asMap(await ctx.call('checkInstalled')) as InstallState | null;
  ctx.store.set({ install });
  return install;
}

/** Applies one "game:progress" record: it becomes the shown progress and may move the state. */
export function applyProgressRecord(ctx: FlowContext, record: Progress) {
  if (!record || typeof record !== 'object') return;
  const { store } = ctx;
  // Records travel on the event stream, the call's answer on its own
  // connection: a record sent before a failure can arrive after it. Once a
  // flow has failed and none runs, such a record is stale and must not bring
  // back a step that has ended.
  if (store.get().state === 'error' && !runningLanes.get(store)?.has('flow')) return;
  store.set({ progress: record });
  // "error" is not a phase the launcher sends; the page still honours it
  // from any host that does.
  switch (record.phase as string) {
    case 'download':
      store.set({ state: 'downloading' });
      break;
    case 'extract':
      store.set({ state: 'extracting' });
      break;
    case 'check':
      store.set({ state: 'checking-updates' });
      break;
    case 'error':
      store.set({ state: 'error', error: (typeof record.message === 'string' && record.message) || 'Tải/cài đặt thất bại' });
      break;
    case 'done':
      store.set({ state: 'ready', error: '' });
      ctx.call('checkInstalled').then(
        (install) => store.set({ install: asMap(install) as InstallState | null }),
        () => undefined,
      );
      break;
    default:
      break;
  }
}

/** Reads configuration and install state when the page opens inside the launcher. */
export async function bootDesktop(ctx: FlowContext, isCurrent: () => boolean = () => true) {
  try {
    const config = asMap(await ctx.call('getConfig')) as LauncherConfig | null;
    if (!isCurrent()) return;
    ctx.store.set({ config });
    const install = asMap(await ctx.call('checkInstalled')) as InstallState | null;
    if (!isCurrent()) return;
    ctx.store.set({
      install,
      state: 'idle',
      progress: {
        percent: 0,
        message: install?.installed === true ? 'Sẵn sàng vào game' : 'Sẵn sàng cập nhật từ server',
      },
    });
  } catch (failure) {
    if (!isCurrent()) return;
    console.error('[Tavrin] boot check failed:', failure);
    ctx.store.set({ error: failureText(failure, 'Không kiểm tra được trạng thái game') });
  }
}

/** "Vào Game": fresh configuration, update check (once per page load), update, launch. */
async function enterGameNow(ctx: FlowContext) {
  const { store } = ctx;
  store.set({ error: '' });
  if (store.get().checkedThisLoad) {
    store.set({ state: 'checking', progress: { percent: 0, message: 'Đang chuẩn bị vào game...' } });
  } else {
    store.set({ state: 'checking-updates', progress: { percent: 0, message: 'Đang lấy cấu hình update...' } });
  }
  try {
    await waitForBackend(ctx);

    let config = store.get().config;
    const reloaded = asMap(await ctx.call('reloadConfig').catch(() => null));
    const reloadedConfig = asMap(reloaded?.config);
    if (reloaded?.ok === true && reloadedConfig) {
      config = reloadedConfig as LauncherConfig;
      store.set({ config });
    }

    if (config?.hasUpdateHost !== true) {
      const install = await refreshInstall(ctx);
      if (install?.installed !== true) {
        throw new Error('Chưa cấu hình Update Host trên server. Không thể tự cập nhật để vào game.');
      }
      setProgress(ctx, 100, 'Đang vào game...');
      await ctx.call('launch', ctx.options());
      store.set({ state: 'ready' });
      return;
    }

    let updates: UpdateItem[];
    if (store.get().checkedThisLoad) {
      updates = store.get().pending;
      setProgress(
        ctx,
        100,
        store.get().lastCheck?.upToDate === true
          ? 'Đã kiểm tra update trong phiên này, đang vào game...'
          : 'Dùng kết quả kiểm tra update trong phiên này...',
      );
    } else {
      store.set({ pending: [], lastCheck: null });
      setProgress(ctx, 0, 'Đang quét file update...');
      const check = asMap(await ctx.call('checkUpdates')) as CheckAnswer | null;
      updates = asUpdateItems(check?.updates);
      store.set({ pending: updates, lastCheck: check, checkedThisLoad: true });
    }

    if (updates.length > 0) {
      store.set({ state: 'updating', progress: { percent: 0, message: `Đang tự cập nhật ${updates.length} file...` } });
      const applied = asMap(await ctx.call('applyUpdates', updates));
      const failed = Array.isArray(applied?.failed) ? applied.failed : [];
      if (failed.length > 0) {
        throw new Error(`Có ${failed.length} file cập nhật thất bại. Vui lòng thử lại.`);
      }
      store.set({ pending: [], lastCheck: { updates: [], upToDate: true } });
    }

    const install = await refreshInstall(ctx);
    if (install?.installed !== true) {
      throw new Error(`Cập nhật xong nhưng chưa tìm thấy ${launchFileName(config)}. Kiểm tra list.pak trên server.`);
    }
    store.set({ state: 'ready', progress: { percent: 100, message: 'Cập nhật hoàn tất, đang vào game...' } });
    await ctx.call('launch', ctx.options());
  } catch (failure) {
    endWithFailure(ctx, failure, 'Không thể vào game');
  }
}

export function enterGame(ctx: FlowContext): Promise<void> {
  return exclusively(ctx, 'flow', () => enterGameNow(ctx));
}

/** "Kiểm tra cập nhật": a fresh check whose result becomes the pending list. */
async function checkForUpdatesNow(ctx: FlowContext) {
  const { store } = ctx;
  store.set({
    error: '',
    state: 'checking-updates',
    progress: { percent: 0, message: 'Đang kiểm tra cập nhật...' },
    pending: [],
    lastCheck: null,
  });
  try {
    await waitForBackend(ctx);
    setProgress(ctx, 0, 'Đang kiểm tra cập nhật...');
    const check = asMap(await ctx.call('checkUpdates')) as CheckAnswer | null;
    const updates = asUpdateItems(check?.updates);
    store.set({ pending: updates, lastCheck: check, checkedThisLoad: true });
    if (check?.upToDate === true) {
      store.set({ state: 'ready', progress: { percent: 100, message: 'Game đã ở phiên bản mới nhất!' } });
    } else if (updates.length > 0) {
      store.set({ state: 'idle', progress: { percent: 0, message: `Có ${updates.length} file cần cập nhật` } });
    } else {
      store.set({
        state: store.get().install?.installed === true ? 'ready' : 'idle',
        progress: { percent: 100, message: check?.message || 'Không có file cần cập nhật' },
      });
    }
  } catch (failure) {
    endWithFailure(ctx, failure, 'Kiểm tra cập nhật thất bại');
  }
}

export function checkForUpdates(ctx: FlowContext): Promise<void> {
  return exclusively(ctx, 'flow', () => checkForUpdatesNow(ctx));
}

/** The update button: applies the pending list. */
async function applyPendingUpdatesNow(ctx: FlowContext) {
  const { store } = ctx;
  const pending = store.get().pending;
  store.set({ error: '', state: 'updating', progress: { percent: 0, message: `Đang cập nhật ${pending.length} file...` } });
  try {
    const applied = asMap(await ctx.call('applyUpdates', pending));
    store.set({
      pending: [],
      lastCheck: { updates: [], upToDate: true },
      checkedThisLoad: true,
      state: 'ready',
      progress: { percent: 100, message: `Đã cập nhật xong (${String(applied?.updated ?? 0)}/${pending.length})` },
    });
    await refreshInstall(ctx).catch(() => undefined);
  } catch (failure) {
    endWithFailure(ctx, failure, 'Cập nhật thất bại');
  }
}

export function applyPendingUpdates(ctx: FlowContext): Promise<void> {
  return exclusively(ctx, 'flow', () => applyPendingUpdatesNow(ctx));
}

/** "Kiểm tra & sửa lỗi": every file compared by content, the damaged ones downloaded again. */
async function verifyAndRepairNow(ctx: FlowContext) {
  const { store } = ctx;
  store.set({ error: '', state: 'checking-updates', progress: { percent: 0, message: 'Đang kiểm tra toàn bộ file...' } });
  try {
    await waitForBackend(ctx);
    const answer = asMap(await ctx.call('verifyRepair'));
    const damaged = Array.isArray(answer?.damaged) ? answer.damaged.length : 0;
    const failed = Array.isArray(answer?.failed) ? answer.failed.length : 0;
    store.set({ pending: [], lastCheck: null, checkedThisLoad: false });
    if (failed > 0) {
      store.set({ state: 'error', error: `Có ${failed} file sửa thất bại. Vui lòng thử lại.` });
    } else {
      const message =
        damaged === 0
          ? `Tất cả ${String(answer?.checked ?? 0)} file đều nguyên vẹn`
          : `Đã sửa ${damaged} file lỗi hoặc bị thiếu`;
      store.set({ state: 'ready', progress: { percent: 100, message } });
    }
    await refreshInstall(ctx).catch(() => undefined);
  } catch (failure) {
    endWithFailure(ctx, failure, 'Kiểm tra và sửa lỗi thất bại');
  }
}

export function verifyAndRepair(ctx: FlowContext): Promise<void> {
  return exclusively(ctx, 'flow', () => verifyAndRepairNow(ctx));
}

/** "Tải Full": the backend downloads and unpacks; completion arrives as progress records. */
async function downloadFullGameNow(ctx: FlowContext) {
  ctx.store.set({ error: '', state: 'checking', progress: { percent: 0, message: 'Đang chuẩn bị...' } });
  try {
    await ctx.call('downloadInstall');
  } catch (failure) {
    endWithFailure(ctx, failure, 'Tải game thất bại');
  }
}

export function downloadFullGame(ctx: FlowContext): Promise<void> {
  return exclusively(ctx, 'flow', () => downloadFullGameNow(ctx));
}

/** "Tải Full qua trình duyệt" and "Tải Patch": the launcher's own download window. */
async function downloadThroughBrowserNow(ctx: FlowContext, url: string) {
  const { store } = ctx;
  store.set({
    error: '',
    state: 'downloading',
    progress: {
      percent: 0,
      message: 'Mở trình duyệt nội bộ... User click "Tải về máy" nếu trang yêu cầu xác nhận.',
    },
  });
  try {
    const answer = asMap(await ctx.call('openDriveBrowser', url, true));
    if (answer?.ok === true) {
      const filename = typeof answer.filename === 'string' ? answer.filename : '';
      store.set({ state: 'ready', progress: { percent: 100, message: `Cài đặt hoàn tất! ${filename}` } });
      await refreshInstall(ctx).catch(() => undefined);
    } else {
      store.set({
        state: 'error',
        error: (typeof answer?.message === 'string' && answer.message) || 'Tải/cài đặt thất bại',
      });
    }
  } catch (failure) {
    endWithFailure(ctx, failure, 'Lỗi mở trình duyệt');
  }
}

export function downloadThroughBrowser(ctx: FlowContext, url: string): Promise<void> {
  return exclusively(ctx, 'flow', () => downloadThroughBrowserNow(ctx, url));
}

/** "Dừng": stops whatever the backend runs and closes its download windows. */
export async function stopWork(ctx: FlowContext) {
  await ctx.call('cancelUpdate').catch(() => undefined);
  await ctx.call('closeDriveBrowsers').catch(() => undefined);
  ctx.store.set({ state: 'idle', progress: { percent: 0, message: STOPPED }, error: '' });
}

/** "Reload": asks the launcher for the server's configuration again. */
async function reloadConfigNow(ctx: FlowContext) {
  ctx.store.set({ error: '' });
  try {
    const answer = asMap(await ctx.call('reloadConfig'));
    if (answer?.ok === true) {
      ctx.store.set({
        config: asMap(answer.config) as LauncherConfig | null,
        progress: { percent: 100, message: 'Đã reload config từ server!' },
      });
      ctx.notifySuccess('Đã tải config mới từ server');
    } else {
      ctx.notifyError((typeof answer?.message === 'string' && answer.message) || 'Reload config thất bại');
    }
  } catch (failure) {
    ctx.notifyError(`Lỗi: ${failureMessage(failure)}`);
  }
}

export function reloadConfig(ctx: FlowContext): Promise<void> {
  return exclusively(ctx, 'reload', () => reloadConfigNow(ctx));
}

/** "Mở Auto": opens the configured Auto tool. */
async function openAutoToolNow(ctx: FlowContext) {
  ctx.store.set({ error: '' });
  if (ctx.store.get().config?.hasAutoPath !== true) {
    ctx.alert('Không tìm thấy thư mục Auto. Vui lòng cấu hình Thư mục Auto trong trang Admin.');
    return;
  }
  try {
    await ctx.call('openAuto');
  } catch (failure) {
    const text = failureText(failure, 'Không tìm thấy thư mục Auto');
    ctx.alert(text);
    ctx.store.set({ error: text });
  }
}

export function openAutoTool(ctx: FlowContext): Promise<void> {
  return exclusively(ctx, 'auto', () => openAutoToolNow(ctx));
}
