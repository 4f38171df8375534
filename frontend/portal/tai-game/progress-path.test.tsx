// The whole way of a "game:progress" record inside the launcher window: the
// shell's page runtime (its event stream), the bridge script, the pages' one
// progress feed, and from there both the game page and the self-update
// overlay. Both launcher scripts run as the page files load them.
import { act, cleanup, render, screen, waitFor, within } from '@testing-library/react';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { MemoryRouter } from 'react-router-dom';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { SelfUpdateOverlay } from '../../shared/overlays/SelfUpdateOverlay';
import { WebSettingProvider } from '../../shared/settings/WebSettingProvider';
import { fakePlayerApi } from '../../shared/testing/fake-api';
import GamePage from './GamePage';

const launcherFile = (path: string) =>
  readFileSync(join(dirname(fileURLToPath(import.meta.url)), '../../../launcher', path), 'utf8');
const BRIDGE = launcherFile('ui/host_bridge.js')
  .replace('"__TAVRIN_API_BASE__"', JSON.stringify('http://portal.test/api'))
  .replace('"__TAVRIN_ADMIN_SECURE_KEY__"', JSON.stringify('pavlek3'));
const RUNTIME = launcherFile('shell/page_runtime.js')
  .replace('__SCRIPT_EVENT__', JSON.stringify('__shell:script'))
  .replace('__NAMES__', JSON.stringify(['GetConfig', 'CheckInstalled']));

/** The shell's event stream: one instance per page, driven by the test. */
class FakeEventSource {
  static last: FakeEventSource | null = null;
  readonly listeners = new Map<string, Array<(event: { data: string }) => void>>();
  constructor(readonly url: string) {
    FakeEventSource.last = this;
  }
  addEventListener(name: string, listener: (event: { data: string }) => void) {
    this.listeners.set(name, [...(this.listeners.get(name) ?? []), listener]);
  }
  send(name: string, payload: unknown) {
    for (const listener of this.listeners.get(name) ?? []) listener({ data: JSON.stringify(payload) });
  }
}

const ANSWERS: Record<string, unknown> = {
  GetConfig: { tavrinEnabled: false, appTitle: 'Demo', hasUpdateHost: true, downloadUrl: '' },
  CheckInstalled: { installed: true, exeSize: 1536 },
};

function stubShellServer() {
  vi.stubGlobal('EventSource', FakeEventSource);
  vi.stubGlobal(
    'fetch',
    vi.fn(async (url: string, init?: RequestInit) => {
      if (url !== '/__shell/call') return new Response('', { status: 404 });
      const { name } = JSON.parse(String(init?.body)) as { name: string };
      return new Response(JSON.stringify({ result: ANSWERS[name] ?? {} }));
    }),
  );
}

const added: Array<[string, EventListenerOrEventListenerObject, boolean | AddEventListenerOptions | undefined]> = [];

afterEach(() => {
  cleanup();
  for (const [type, listener, options] of added.splice(0)) window.removeEventListener(type, listener, options);
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
  const w = window as unknown as Record<string, unknown>;
  for (const name of ['__tavrinShell', 'qvConfig', 'qvGame', '__qvGoAdminLogin']) delete w[name];
});

describe('a progress record in the launcher window', () => {
  it('reaches the game page and the self-update overlay through one subscription', async () => {
    const addListener = window.addEventListener.bind(window);
    vi.spyOn(window, 'addEventListener').mockImplementation((type, listener, options) => {
      added.push([type, listener, options]);
      addListener(type, listener, options);
    });
    stubShellServer();
    // The bridge script runs first; the overlay starts following before the
    // shell's runtime has been injected, the game page after.
    new Function(BRIDGE)();
    render(<SelfUpdateOverlay />);
    new Function(RUNTIME)();
    const events = FakeEventSource.last!;

    fakePlayerApi({ 'GET /web-setting': { body: { success: true, settings: {} } } });
    const page = render(
      <MemoryRouter initialEntries={['/tai-game']}>
        <WebSettingProvider>
          <GamePage />
        </WebSettingProvider>
      </MemoryRouter>,
    );
    const status = await screen.findByRole('region', { name: 'Trạng thái game' });
    await waitFor(() => expect(within(status).getByText('Game đã được cài đặt')).toBeTruthy());
    expect(events.listeners.get('game:progress')).toHaveLength(1);

    await act(async () => {
      events.send('game:progress', { phase: 'check', percent: 37 });
      await new Promise((resolve) => requestAnimationFrame(resolve));
    });
    await waitFor(() => expect(within(status).getByText('37%')).toBeTruthy());

    // Leaving the game page ends its share; the overlay still hears the launcher.
    page.unmount();
    await act(async () => {
      events.send('game:progress', { phase: 'self-update', percent: 42, message: 'Đang tải bản mới...', lock: true });
      await new Promise((resolve) => requestAnimationFrame(resolve));
    });
    const overlay = await screen.findByRole('alertdialog', { name: 'Đang cập nhật launcher' });
    expect(overlay.textContent).toContain('Đang tải bản mới...');
    expect(within(overlay).getByRole('progressbar').getAttribute('aria-valuenow')).toBe('42');
  });
});
