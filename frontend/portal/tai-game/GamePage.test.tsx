import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { MemoryRouter } from 'react-router-dom';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import type { Progress, QvGame } from '../../shared/host/bridge-types';
import { WebSettingProvider } from '../../shared/settings/WebSettingProvider';
import { fakePlayerApi } from '../../shared/testing/fake-api';
import GamePage from './GamePage';

let emit: (record: Partial<Progress>) => void = () => undefined;

function installGame(overrides: Partial<Record<keyof QvGame, (...args: unknown[]) => unknown>> = {}) {
  const game = {
    ready: async () => true,
    getConfig: async () => ({ tavrinEnabled: false, appTitle: 'Demo', hasUpdateHost: true, downloadUrl: '' }),
    checkInstalled: async () => ({ installed: true, exeSize: 1536 }),
    checkUpdates: async () => ({ updates: [], upToDate: true }),
    reloadConfig: async () => ({ ok: false }),
    onProgress: (callback: (record: Progress) => void) => {
      emit = (record) => callback(record as Progress);
      return () => undefined;
    },
    ...overrides,
  };
  window.qvGame = game as unknown as QvGame;
  return game;
}

function renderPage(siteName = '') {
  fakePlayerApi({ 'GET /web-setting': { body: { success: true, settings: { site_name: siteName } } } });
  render(
    <MemoryRouter initialEntries={['/tai-game']}>
      <WebSettingProvider>
        <GamePage />
      </WebSettingProvider>
    </MemoryRouter>,
  );
}

function serveAppConfig(config: Record<string, unknown>) {
  const fetchMock = vi.fn(async () => new Response(JSON.stringify({ success: true, config }), { status: 200 }));
  vi.stubGlobal('fetch', fetchMock);
  return fetchMock;
}

beforeEach(() => {
  window.localStorage.setItem('qv_api_base_url', 'http://portal.test/api/');
});

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  delete window.qvGame;
  window.localStorage.clear();
});

describe('GamePage in a plain browser', () => {
  it('lists the game first, then shows the web notice without launcher controls', async () => {
    const fetchMock = serveAppConfig({ tavrinEnabled: 'true', appTitle: 'Cổng Demo' });
    renderPage();
    expect(screen.getByRole('heading', { level: 1, name: 'Danh sách Games' })).toBeTruthy();
    await waitFor(() => expect(screen.getByRole('button', { name: /Cổng Demo/ })).toBeTruthy());
    expect(fetchMock).toHaveBeenCalledWith('http://portal.test/api/app-config', expect.objectContaining({ cache: 'no-store' }));

    fireEvent.click(screen.getByRole('button', { name: /Cổng Demo/ }));
    expect(screen.getByRole('heading', { level: 1, name: 'Cổng Demo' })).toBeTruthy();
    expect(screen.getByText('Chế độ Web Dev')).toBeTruthy();
    expect(screen.queryByText('Launcher Options')).toBeNull();
    expect(screen.queryByRole('button', { name: 'Vào Game' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Kiểm tra cập nhật' })).toBeNull();

    fireEvent.click(screen.getByRole('button', { name: 'Games' }));
    expect(screen.getByRole('heading', { level: 1, name: 'Danh sách Games' })).toBeTruthy();
  });

  it('opens straight on the launcher view without a Games button when the hub is off', async () => {
    serveAppConfig({ tavrinEnabled: 'off' });
    renderPage('Kiếm Hiệp');
    await waitFor(() => expect(screen.getByRole('heading', { level: 1, name: 'Kiếm Hiệp' })).toBeTruthy());
    expect(screen.queryByRole('button', { name: 'Games' })).toBeNull();
  });

  it('only logs a failed configuration read', async () => {
    vi.stubGlobal('fetch', vi.fn(async () => new Response('nope', { status: 503 })));
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    renderPage();
    await waitFor(() =>
      expect(errors).toHaveBeenCalledWith('[Tavrin] web app-config failed:', new Error('Không thể tải app-config (503)')),
    );
    expect(screen.getByRole('heading', { level: 1, name: 'Danh sách Games' })).toBeTruthy();
    errors.mockRestore();
  });

  it('turns into the launcher view when a late bridge announces itself', async () => {
    serveAppConfig({ tavrinEnabled: 'off' });
    renderPage('Kiếm Hiệp');
    await screen.findByText('Chế độ Web Dev');
    installGame();
    act(() => {
      window.dispatchEvent(new Event('qv:host-ready'));
    });
    const status = await screen.findByRole('region', { name: 'Trạng thái game' });
    await waitFor(() => expect(within(status).getByText('Game đã được cài đặt')).toBeTruthy());
    expect(screen.queryByText('Chế độ Web Dev')).toBeNull();
  });
});

describe('GamePage in the launcher', () => {
  it('shows the install state and the options', async () => {
    installGame();
    renderPage();
    const status = await screen.findByRole('region', { name: 'Trạng thái game' });
    await waitFor(() => expect(within(status).getByText('Game đã được cài đặt')).toBeTruthy());
    expect(within(status).getByText('Dung lượng: 1.50 KB')).toBeTruthy();
    expect(within(status).getByText('Sẵn sàng vào game')).toBeTruthy();
    expect(screen.getByRole('heading', { name: 'Launcher Options' })).toBeTruthy();
    expect(screen.getByLabelText<HTMLSelectElement>('Độ phân giải').value).toBe('1024x768');
    expect(screen.getByLabelText<HTMLInputElement>('Dynamic').checked).toBe(true);
    expect(screen.queryByText('Chế độ Web Dev')).toBeNull();
  });

  it('shows the state identifier for progress records without a message, and a Dừng button', async () => {
    installGame();
    renderPage();
    await screen.findByText('Game đã được cài đặt');
    await act(async () => {
      emit({ phase: 'check', percent: 37 });
      await new Promise((resolve) => requestAnimationFrame(resolve));
    });
    await waitFor(() => expect(screen.getByText('checking-updates')).toBeTruthy());
    expect(screen.getByText('37%')).toBeTruthy();
    expect(screen.getAllByRole('button', { name: 'Dừng' })).toHaveLength(2);
    expect(screen.getByRole('button', { name: 'Vào Game' })).toHaveProperty('disabled', true);
  });

  it('after a failure shows the error instead of "Sẵn sàng" over the last step', async () => {
    installGame();
    renderPage();
    await screen.findByText('Game đã được cài đặt');
    await act(async () => {
      emit({ phase: 'download', percent: 0, message: 'Đang tải game từ máy chủ...' });
      emit({ phase: 'error', percent: 0, message: 'download HTTP 404' } as unknown as Progress);
      await new Promise((resolve) => requestAnimationFrame(resolve));
    });
    const status = screen.getByRole('region', { name: 'Trạng thái game' });
    await waitFor(() => expect(within(status).getByRole('alert').textContent).toBe('download HTTP 404'));
    expect(within(status).queryByText('Sẵn sàng')).toBeNull();
    expect(within(status).queryByText('Đang tải game từ máy chủ...')).toBeNull();
    expect(within(status).getByText('Bấm Vào Game để bắt đầu autoupdate.')).toBeTruthy();
    expect(within(status).getByRole('button', { name: 'Vào Game' })).toBeTruthy();
  });

  it('shows the whole update and the current file as two bars', async () => {
    installGame();
    renderPage();
    await screen.findByText('Game đã được cài đặt');
    const bars = () =>
      screen.getAllByRole('progressbar').map((bar) => `${bar.getAttribute('aria-label')} ${bar.getAttribute('aria-valuenow')}`);
    await act(async () => {
      emit({ phase: 'download', file: 'data/b.pak', done: 2, total: 4, percent: 50, message: 'Đang tải data/b.pak' });
      emit({ phase: 'download', downloaded: 300, total: 1200, percent: 25, message: 'Đang tải: 300 B/1.17 KB' });
      await new Promise((resolve) => requestAnimationFrame(resolve));
    });
    await waitFor(() => expect(bars()).toEqual(['Tiến độ 56', 'Tệp hiện tại 25']));
    expect(screen.getByText('data/b.pak')).toBeTruthy();
  });

  it('hides addresses and drive paths in the error box', async () => {
    installGame({
      checkUpdates: async () => {
        throw new Error('Get "http://10.1.2.3/list.pak": refused; at D:\\Games\\list.pak');
      },
    });
    renderPage();
    await screen.findByText('Game đã được cài đặt');
    fireEvent.click(screen.getByRole('button', { name: 'Kiểm tra cập nhật' }));
    const error = await screen.findByRole('alert');
    expect(error.textContent).toBe('Get "[URL đã ẩn]": refused; at [đường dẫn đã ẩn]');
  });

  it('warns when the operator configured no source and shows the web link', async () => {
    installGame({
      getConfig: async () => ({ tavrinEnabled: false, hasUpdateHost: false }),
      checkInstalled: async () => ({ installed: false }),
    });
    fakePlayerApi({ 'GET /web-setting': { body: { success: true, settings: { link_pc: 'https://tai.example/pc' } } } });
    render(
      <MemoryRouter initialEntries={['/tai-game']}>
        <WebSettingProvider>
          <GamePage />
        </WebSettingProvider>
      </MemoryRouter>,
    );
    await screen.findByText('Chưa thấy file game trong thư mục hiện tại');
    expect(screen.getByRole('link', { name: 'Admin → Cấu hình App' }).getAttribute('href')).toBe('/adminManager/app-config');
    await waitFor(() => expect(screen.getByRole('link', { name: 'https://tai.example/pc' })).toBeTruthy());
  });

  it('shows speed and time left under the bars when the record carries them', async () => {
    installGame();
    renderPage();
    await screen.findByText('Game đã được cài đặt');
    await act(async () => {
      emit({ phase: 'download', downloaded: 300, total: 1200, percent: 25, message: 'Đang tải: 300 B/1.17 KB' });
      await new Promise((resolve) => requestAnimationFrame(resolve));
    });
    await screen.findByText('Đang tải: 300 B/1.17 KB');
    expect(screen.queryByLabelText('Tốc độ tải')).toBeNull();
    await act(async () => {
      emit({ phase: 'download', downloaded: 600, total: 1200, percent: 50, message: 'Đang tải', speed: 2516582, secondsLeft: 170 });
      await new Promise((resolve) => requestAnimationFrame(resolve));
    });
    await waitFor(() => expect(screen.getByLabelText('Tốc độ tải').textContent).toBe('2,4 MB/s · còn 3 phút'));
  });

  it('reads the bandwidth cap, saves a new one once per press and refuses a wrong figure', async () => {
    let release: () => void = () => undefined;
    const setDownloadCap = vi.fn(
      (mbps: unknown) => new Promise((resolve) => (release = () => resolve({ ok: true, mbps }))),
    );
    installGame({ getDownloadCap: async () => ({ mbps: 1.5 }), setDownloadCap });
    renderPage();
    const form = await screen.findByRole('form', { name: 'Giới hạn tốc độ tải' });
    const input = within(form).getByLabelText<HTMLInputElement>('Giới hạn tốc độ tải (MB/s)');
    await waitFor(() => expect(input.value).toBe('1,5'));
    expect(within(form).getByRole('status').textContent).toBe('Tối đa 1,5 MB/s');

    fireEvent.change(input, { target: { value: 'nhanh' } });
    fireEvent.click(within(form).getByRole('button', { name: 'Lưu giới hạn' }));
    expect(within(form).getByRole('alert').textContent).toBe('Nhập số MB/s từ 0 đến 10000 (để trống: không giới hạn)');
    expect(setDownloadCap).not.toHaveBeenCalled();

    fireEvent.change(input, { target: { value: '2,5' } });
    fireEvent.submit(form);
    fireEvent.submit(form);
    await waitFor(() => expect(setDownloadCap).toHaveBeenCalledTimes(1));
    expect(setDownloadCap).toHaveBeenCalledWith(2.5);
    await act(async () => release());
    await waitFor(() => expect(within(form).getByRole('status').textContent).toBe('Tối đa 2,5 MB/s'));
    expect(within(form).queryByRole('alert')).toBeNull();
  });
});
