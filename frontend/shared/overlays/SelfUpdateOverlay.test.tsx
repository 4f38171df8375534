import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import type { Progress, QvGame } from '../host/bridge-types';
import { SelfUpdateOverlay, overlayPercent } from './SelfUpdateOverlay';

let emit: (record: Partial<Progress>) => void = () => undefined;
let unsubscribed = 0;

function installBridge() {
  window.qvGame = {
    onProgress(callback: (record: Progress) => void) {
      emit = (record) => callback(record as Progress);
      return () => unsubscribed++;
    },
  } as unknown as QvGame;
}

async function send(record: Partial<Progress>) {
  await act(async () => {
    emit(record);
    await vi.advanceTimersByTimeAsync(50);
  });
}

beforeEach(() => {
  vi.useFakeTimers({
    toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date', 'requestAnimationFrame', 'cancelAnimationFrame'],
  });
  unsubscribed = 0;
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  delete window.qvGame;
});

describe('SelfUpdateOverlay', () => {
  it('waits for the bridge, then shows self-update records over the page', async () => {
    render(<SelfUpdateOverlay />);
    await act(() => vi.advanceTimersByTimeAsync(1000));
    installBridge();
    window.dispatchEvent(new Event('qv:host-ready'));

    await send({ phase: 'download', percent: 50, message: 'Đang tải: game' });
    expect(screen.queryByRole('alertdialog')).toBeNull();

    await send({ phase: 'self-update', percent: 42, message: 'Đang tải bản mới...', lock: true });
    const overlay = screen.getByRole('alertdialog', { name: 'Đang cập nhật launcher' });
    expect(overlay.textContent).toContain('Vui lòng không tắt ứng dụng cho đến khi cập nhật hoàn tất.');
    expect(overlay.textContent).toContain('Đang tải bản mới...');
    expect(screen.getByRole('progressbar').getAttribute('aria-valuenow')).toBe('42');
    expect(overlay.className).not.toContain('error');

    await send({ phase: 'self-update', percent: 'x' as unknown as number });
    expect(screen.getByRole('alertdialog').textContent).toContain('Đang chuẩn bị...');
    expect(screen.getByRole('progressbar').getAttribute('aria-valuenow')).toBe('0');
  });

  it('shows a failure in the error style for five seconds, unless a new record comes', async () => {
    installBridge();
    render(<SelfUpdateOverlay />);
    await send({ phase: 'self-update-error', percent: 100, message: 'Không tải được bản cập nhật' });
    expect(screen.getByRole('alertdialog').className).toContain('self-update--error');
    await act(() => vi.advanceTimersByTimeAsync(4900));
    expect(screen.getByRole('alertdialog')).toBeTruthy();
    await act(() => vi.advanceTimersByTimeAsync(200));
    expect(screen.queryByRole('alertdialog')).toBeNull();

    await send({ phase: 'self-update-error', message: 'lỗi' });
    await act(() => vi.advanceTimersByTimeAsync(3000));
    await send({ phase: 'self-update', percent: 10, message: 'Thử lại' });
    await act(() => vi.advanceTimersByTimeAsync(6000));
    expect(screen.getByRole('alertdialog').className).not.toContain('error');
    expect(screen.getByRole('alertdialog').textContent).toContain('Thử lại');
  });

  it('ends the subscription when it goes away', async () => {
    installBridge();
    const { unmount } = render(<SelfUpdateOverlay />);
    unmount();
    expect(unsubscribed).toBe(1);
  });

  it.each([
    [55, 55],
    [-5, 0],
    [140, 100],
    ['30', 30],
    [undefined, 0],
    ['abc', 0],
  ])('percent %j shows as %j', (value, shown) => {
    expect(overlayPercent(value)).toBe(shown);
  });
});
