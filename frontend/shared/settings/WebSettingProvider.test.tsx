import { renderHook, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { describe, expect, it, vi } from 'vitest';

import { fakePlayerApi } from '../testing/fake-api';
import { DEFAULT_WEB_SETTINGS } from './web-settings';
import { WebSettingProvider, useWebSetting } from './WebSettingProvider';

const wrapper = ({ children }: { children: ReactNode }) => <WebSettingProvider>{children}</WebSettingProvider>;

describe('WebSettingProvider', () => {
  it('lays the server settings over the defaults, key by key', async () => {
    fakePlayerApi({ 'GET /web-setting': { body: { success: true, settings: { site_name: 'Kiếm', link_zalo: 'z' } } } });
    const { result } = renderHook(() => useWebSetting(), { wrapper });
    expect(result.current.isLoading).toBe(true);
    await waitFor(() => expect(result.current.isLoading).toBe(false));
    expect(result.current.settings).toEqual({ ...DEFAULT_WEB_SETTINGS, site_name: 'Kiếm', link_zalo: 'z' });
    expect(result.current.error).toBeNull();
  });

  it.each([
    [{ status: 500, body: { message: 'Bảo trì' } }, 'Bảo trì'],
    [{ status: 404, body: 'not json' }, 'Không thể tải cấu hình website'],
  ])('falls back to the defaults when the read fails (%j)', async (answer, error) => {
    const logged = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    fakePlayerApi({ 'GET /web-setting': answer });
    const { result } = renderHook(() => useWebSetting(), { wrapper });
    await waitFor(() => expect(result.current.isLoading).toBe(false));
    expect(result.current.error).toBe(error);
    expect(result.current.settings).toEqual(DEFAULT_WEB_SETTINGS);
    expect(logged.mock.calls[0]?.[0]).toBe('Failed to load web settings:');
    logged.mockRestore();
  });

  it('cannot be read outside its provider', () => {
    expect(() => renderHook(() => useWebSetting())).toThrow('useWebSetting must be used within WebSettingProvider');
  });
});
