/**
 * @vitest-environment jsdom
 */
// Behaviour of the bridge script served as "/host-bridge.js", run in jsdom
// against a fake shell runtime (window.__tavrinShell).
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const BRIDGE_TEMPLATE = readFileSync(join(dirname(fileURLToPath(import.meta.url)), 'host_bridge.js'), 'utf8');
const BUILTIN_KEY = 'pavlek3';
const NOT_READY = 'Host bridge chưa sẵn sàng, vui lòng chờ vài giây rồi thử lại';
const LOGIN_PATH = '/adminManager/login';

type Listener = (payload: unknown) => void;
type AnyFn = (...args: unknown[]) => unknown;

// A stand-in for the shell's page-side runtime.
function makeShell(bound: Record<string, AnyFn> = {}) {
  const listeners = new Map<string, Set<Listener>>();
  const off = vi.fn();
  return {
    bound,
    call: vi.fn(),
    on: vi.fn((name: string, cb: Listener) => {
      if (!listeners.has(name)) listeners.set(name, new Set());
      listeners.get(name)!.add(cb);
      return () => {
        off(name);
        listeners.get(name)!.delete(cb);
      };
    }),
    emit(name: string, payload: unknown) {
      for (const cb of listeners.get(name) ?? []) cb(payload);
    },
    off,
  };
}

const w = window as any;
let location: { pathname: string; assign: ReturnType<typeof vi.fn> };
let addListenerSpy: ReturnType<typeof vi.spyOn>;

// Sets the runtime and announces it, as the shell's page runtime does.
function installShell(shell: ReturnType<typeof makeShell>) {
  w.__tavrinShell = shell;
  window.dispatchEvent(new Event('tavrin:shell-ready'));
  return shell;
}

// Runs the script as the server would send it, once per simulated page load.
function loadBridge(apiBase = 'http://api.test/api') {
  const script = BRIDGE_TEMPLATE.replace('"__TAVRIN_API_BASE__"', JSON.stringify(apiBase)).replace(
    '"__TAVRIN_ADMIN_SECURE_KEY__"',
    JSON.stringify(BUILTIN_KEY),
  );
  new Function(script)();
}

function stubSiteSettings(answer: { ok: boolean; body?: unknown } | Error) {
  const fetchMock = vi.fn(() =>
    answer instanceof Error
      ? Promise.reject(answer)
      : Promise.resolve({ ok: answer.ok, json: () => Promise.resolve(answer.body) }),
  );
  vi.stubGlobal('fetch', fetchMock);
  return fetchMock;
}

function press(key: string, init: KeyboardEventInit = {}) {
  const target = (document.activeElement as HTMLElement | null) ?? document.body;
  const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...init });
  target.dispatchEvent(event);
  return event;
}

function type(text: string, init: KeyboardEventInit = {}) {
  return [...text].map((ch) => press(ch, init));
}

beforeEach(() => {
  vi.useFakeTimers();
  location = { pathname: '/', assign: vi.fn() };
  vi.stubGlobal('location', location);
  stubSiteSettings(new Error('offline'));
  addListenerSpy = vi.spyOn(window, 'addEventListener');
  document.body.innerHTML = '';
});

afterEach(() => {
  for (const [type, listener, options] of addListenerSpy.mock.calls) {
    window.removeEventListener(type as string, listener as EventListener, options as boolean);
  }
  vi.clearAllTimers();
  vi.useRealTimers();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
  for (const name of ['__tavrinShell', 'qvConfig', 'qvGame', '__qvGoAdminLogin']) delete w[name];
});

describe('page globals', () => {
  it('defines exactly qvConfig, qvGame and __qvGoAdminLogin', () => {
    const before = new Set(Object.keys(window));
    loadBridge();
    const added = Object.keys(window).filter((k) => !before.has(k));
    expect(added.sort()).toEqual(['__qvGoAdminLogin', 'qvConfig', 'qvGame']);
  });

  it('qvConfig carries the API base and answers isBypass without the backend', async () => {
    const shell = installShell(makeShell({ GetHWID: vi.fn(async () => 'HW-1'), GetApiBase: vi.fn(async () => 'B') }));
    loadBridge('https://portal.example/api?"</script>\u2028');
    expect(w.qvConfig.apiBaseUrl).toBe('https://portal.example/api?"</script>\u2028');
    expect(w.qvConfig.bypass).toBe(false);
    await expect(w.qvConfig.isBypass()).resolves.toBe(false);
    await expect(w.qvConfig.getHWID()).resolves.toBe('HW-1');
    await expect(w.qvConfig.getApiBase()).resolves.toBe('B');
    expect(shell.bound.GetHWID).toHaveBeenCalledWith();
  });
});

describe('readiness and calls', () => {
  it('waits for the binding, then announces qv:host-ready once', async () => {
    const ready = vi.fn();
    window.addEventListener('qv:host-ready', ready);
    loadBridge();
    const first = w.qvGame.ready();
    await vi.advanceTimersByTimeAsync(500);
    expect(ready).not.toHaveBeenCalled();

    installShell(makeShell({ CheckInstalled: async () => ({ installed: true }) }));
    await expect(first).resolves.toBe(true);
    await expect(w.qvGame.ready()).resolves.toBe(true);
    await expect(w.qvGame.checkInstalled()).resolves.toEqual({ installed: true });
    expect(ready).toHaveBeenCalledTimes(1);
  });

  it('rejects every waiting call after 30000 ms without a binding', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    loadBridge();
    const call = w.qvGame.checkUpdates();
    const rejected = expect(call).rejects.toThrow(NOT_READY);
    await vi.advanceTimersByTimeAsync(29_999);
    expect(warn).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    await rejected;
    expect(warn).toHaveBeenCalledWith('[Tavrin] Host bridge wait:', NOT_READY);
  });

  it('looks the binding up on each attempt', async () => {
    installShell(makeShell({ GetConfig: async () => 'old' }));
    loadBridge();
    await expect(w.qvGame.getConfig()).resolves.toBe('old');
    installShell(makeShell({ GetConfig: async () => 'new' }));
    await expect(w.qvGame.getConfig()).resolves.toBe('new');
  });

  it('rejects a call whose operation the binding lacks', async () => {
    installShell(makeShell({}));
    loadBridge();
    await expect(w.qvGame.cancelUpdate()).rejects.toThrow('Host bridge thiếu hàm CancelUpdate');
  });

  it('hands back the operation result and rejection unchanged', async () => {
    installShell(
      makeShell({
        Launch: async () => {
          throw new Error('không tìm thấy game.exe');
        },
        CheckUpdates: async () => ({ updates: [1, 2] }),
      }),
    );
    loadBridge();
    await expect(w.qvGame.launch()).rejects.toThrow('không tìm thấy game.exe');
    await expect(w.qvGame.checkUpdates()).resolves.toEqual({ updates: [1, 2] });
  });

  it('maps every qvGame function to its bound operation', async () => {
    const cases: Array<[string, unknown[], string, unknown[]]> = [
      ['checkInstalled', [], 'CheckInstalled', []],
      ['downloadInstall', [], 'DownloadInstall', []],
      ['checkUpdates', [], 'CheckUpdates', []],
      ['applyUpdates', [[{ relPath: 'a', hash: 'h', size: 1 }]], 'ApplyUpdates', [[{ relPath: 'a', hash: 'h', size: 1 }]]],
      ['applyUpdates', [], 'ApplyUpdates', [[]]],
      ['cancelUpdate', [], 'CancelUpdate', []],
      ['launch', [{ resolution: '1024' }], 'Launch', [{ resolution: '1024' }]],
      ['launch', [], 'Launch', [{}]],
      ['openAuto', [], 'OpenAuto', []],
      ['getConfig', [], 'GetConfig', []],
      ['openDevtools', ['tok'], 'OpenDevtools', ['tok']],
      ['openDevtools', [], 'OpenDevtools', ['']],
      ['openDriveBrowser', ['https://drive/x', 1], 'OpenDriveBrowser', ['https://drive/x', true]],
      ['openDriveBrowser', ['https://drive/x'], 'OpenDriveBrowser', ['https://drive/x', false]],
      ['closeDriveBrowsers', [], 'CloseDriveBrowsers', []],
      ['reloadConfig', [], 'ReloadConfig', []],
      ['debugConfig', ['tok'], 'DebugConfig', ['tok']],
      ['debugConfig', [], 'DebugConfig', ['']],
      ['createUpdateIni', ['https://api', 'tok'], 'CreateUpdateIni', ['https://api', 'tok']],
      ['createUpdateIni', ['https://api'], 'CreateUpdateIni', ['https://api', '']],
      ['inspectUpdateIni', ['tok'], 'InspectUpdateIni', ['tok']],
      ['inspectUpdateIni', [], 'InspectUpdateIni', ['']],
      ['createUpdateManifest', ['/src', '/out/list.pak'], 'CreateUpdateManifest', ['/src', '/out/list.pak']],
      ['createUpdateManifest', [], 'CreateUpdateManifest', ['', '']],
      ['verifyRepair', [], 'VerifyRepair', []],
      ['getDownloadCap', [], 'GetDownloadCap', []],
      ['setDownloadCap', [2.5], 'SetDownloadCap', [2.5]],
      ['setDownloadCap', [], 'SetDownloadCap', [0]],
    ];
    const bound: Record<string, AnyFn> = {};
    for (const [, , op] of cases) bound[op] ??= async (...args: unknown[]) => ({ op, args });
    installShell(makeShell(bound));
    loadBridge();
    for (const [fn, args, op, expected] of cases) {
      await expect(w.qvGame[fn](...args), fn).resolves.toEqual({ op, args: expected });
    }
  });
});

describe('onProgress', () => {
  it('subscribes once the shell appears and unsubscribes', async () => {
    loadBridge();
    const received: unknown[] = [];
    const stop = w.qvGame.onProgress((record: unknown) => received.push(record));
    await vi.advanceTimersByTimeAsync(200);

    const shell = installShell(makeShell());
    expect(shell.on).toHaveBeenCalledTimes(1);
    expect(shell.on).toHaveBeenCalledWith('game:progress', expect.any(Function));

    shell.emit('game:progress', { phase: 'download', percent: 40, message: 'Đang tải' });
    shell.emit('other:event', { phase: 'x' });
    expect(received).toEqual([{ phase: 'download', percent: 40, message: 'Đang tải' }]);

    stop();
    expect(shell.off).toHaveBeenCalledWith('game:progress');
    shell.emit('game:progress', { phase: 'done', percent: 100 });
    expect(received).toHaveLength(1);
    stop();
    expect(shell.off).toHaveBeenCalledTimes(1);
  });

  it('stops waiting for the shell when ended first', async () => {
    loadBridge();
    const stop = w.qvGame.onProgress(() => {});
    stop();
    const shell = installShell(makeShell());
    expect(shell.on).not.toHaveBeenCalled();
  });

  it('subscribes at once to a shell that is already there, and sets no timer', () => {
    const shell = installShell(makeShell());
    loadBridge();
    const timers = vi.getTimerCount();
    const received: unknown[] = [];
    w.qvGame.onProgress((record: unknown) => received.push(record));
    shell.emit('game:progress', { phase: 'check', percent: 3 });
    expect(received).toEqual([{ phase: 'check', percent: 3 }]);
    expect(vi.getTimerCount()).toBe(timers);
  });

  it('keeps waiting through a ready event that brings no shell', () => {
    loadBridge();
    const received: unknown[] = [];
    w.qvGame.onProgress((record: unknown) => received.push(record));
    window.dispatchEvent(new Event('tavrin:shell-ready'));
    const shell = installShell(makeShell());
    shell.emit('game:progress', { phase: 'done', percent: 100 });
    expect(received).toEqual([{ phase: 'done', percent: 100 }]);
    expect(shell.on).toHaveBeenCalledTimes(1);
  });
});

describe('hidden key sequence', () => {
  function focus(html: string) {
    document.body.innerHTML = html;
    const el = document.body.querySelector('[data-focus]') as HTMLElement;
    el.focus();
    expect(document.activeElement).toBe(el);
  }

  it.each([
    ['no focused field', ''],
    ['a text field', '<input data-focus>'],
    ['an explicit text field', '<input type="TEXT" data-focus>'],
    ['a search field', '<input type="search" data-focus>'],
    ['a button', '<button data-focus>x</button>'],
  ])('opens the sign-in page from %s', async (_, html) => {
    if (html) focus(html);
    loadBridge();
    await vi.advanceTimersByTimeAsync(0);
    const events = type('pavlek3');
    expect(location.assign).toHaveBeenCalledTimes(1);
    expect(location.assign).toHaveBeenCalledWith(LOGIN_PATH);
    expect(events.at(-1)!.defaultPrevented).toBe(true);
    expect(events[0]!.defaultPrevented).toBe(false);
  });

  it.each([
    ['a multi-line field', '<textarea data-focus></textarea>'],
    ['a selection list', '<select data-focus><option>a</option></select>'],
    ['a password field', '<input type="password" data-focus>'],
    ['a number field', '<input type="number" data-focus>'],
    ['an editable element', '<div contenteditable="true" tabindex="0" data-focus></div>'],
    ['inside an editable element', '<div contenteditable><span tabindex="0" data-focus>x</span></div>'],
  ])('ignores typing in %s', async (_, html) => {
    focus(html);
    loadBridge();
    await vi.advanceTimersByTimeAsync(0);
    type('pavlek3');
    expect(location.assign).not.toHaveBeenCalled();
  });

  it('ignores keys with Ctrl, Alt or Meta held', async () => {
    loadBridge();
    for (const modifier of ['ctrlKey', 'altKey', 'metaKey']) {
      type('pavlek3', { [modifier]: true });
    }
    type('pavlek', {});
    press('3', { ctrlKey: true });
    expect(location.assign).not.toHaveBeenCalled();
  });

  it('takes capitals, skips other keys and keeps the last characters', async () => {
    loadBridge();
    type('xxPAVLE');
    press('Shift');
    press('-');
    press('K');
    expect(location.assign).not.toHaveBeenCalled();
    press('3');
    expect(location.assign).toHaveBeenCalledTimes(1);
  });

  it('forgets the typed characters after 1500 ms', async () => {
    loadBridge();
    type('pavl');
    await vi.advanceTimersByTimeAsync(1501);
    type('ek3');
    expect(location.assign).not.toHaveBeenCalled();

    for (const ch of 'pavlek3') {
      press(ch);
      await vi.advanceTimersByTimeAsync(1400);
    }
    expect(location.assign).toHaveBeenCalledTimes(1);
  });

  it('does not navigate when already on the sign-in page', async () => {
    location.pathname = LOGIN_PATH;
    loadBridge();
    type('pavlek3');
    w.__qvGoAdminLogin();
    expect(location.assign).not.toHaveBeenCalled();

    location.pathname = '/tin-tuc';
    w.__qvGoAdminLogin();
    expect(location.assign).toHaveBeenCalledWith(LOGIN_PATH);
  });

  it('asks the site settings without caching', async () => {
    const fetchMock = stubSiteSettings({ ok: true, body: { settings: { admin_secure_key: ' Mo1Key ' } } });
    loadBridge('http://api.test/api/');
    await vi.advanceTimersByTimeAsync(0);
    expect(fetchMock).toHaveBeenCalledTimes(1);
    expect(fetchMock).toHaveBeenCalledWith('http://api.test/api/web-setting', { cache: 'no-store' });

    type('pavlek3');
    expect(location.assign).not.toHaveBeenCalled();
    type('mo1key');
    expect(location.assign).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['a blank inside', { ok: true, body: { settings: { admin_secure_key: 'mo1 key' } } }],
    ['an empty key', { ok: true, body: { settings: { admin_secure_key: '   ' } } }],
    ['punctuation', { ok: true, body: { settings: { admin_secure_key: 'key!' } } }],
    ['no settings', { ok: true, body: { success: true } }],
    ['an error status', { ok: false, body: { settings: { admin_secure_key: 'mo1key' } } }],
    ['an unreachable server', new Error('offline')],
  ])('keeps the built-in key for %s', async (_, answer) => {
    stubSiteSettings(answer as { ok: boolean; body?: unknown } | Error);
    loadBridge();
    await vi.advanceTimersByTimeAsync(0);
    type('mo1key');
    expect(location.assign).not.toHaveBeenCalled();
    type('pavlek3');
    expect(location.assign).toHaveBeenCalledTimes(1);
  });
});
