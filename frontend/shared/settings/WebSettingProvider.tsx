import { createContext, useCallback, useContext, useEffect, useMemo, useState, type ReactNode } from 'react';

import { answerMessage, isRequestCancel } from '../api/player-api';
import { getWebSetting } from '../api/web-setting-api';
import { DEFAULT_WEB_SETTINGS, mergeWebSettings, type WebSettings } from './web-settings';

export interface WebSettingState {
  settings: WebSettings;
  isLoading: boolean;
  error: string | null;
  refresh(signal?: AbortSignal): Promise<void>;
}

const WebSettingContext = createContext<WebSettingState | null>(null);

/** Holds the site settings; a failed read leaves every page on the defaults. */
export function WebSettingProvider({ children }: { children: ReactNode }) {
  const [settings, setSettings] = useState<WebSettings>(() => ({ ...DEFAULT_WEB_SETTINGS }));
  const [isLoading, setIsLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);

  const refresh = useCallback(async (signal?: AbortSignal) => {
    setIsLoading(true);
    setError(null);
    try {
      const answer = await getWebSetting(signal);
      setSettings(mergeWebSettings(answer?.settings));
    } catch (failure) {
      if (isRequestCancel(failure) || signal?.aborted) return;
      console.error('Failed to load web settings:', failure);
      setError(answerMessage(failure) || 'Không thể tải cấu hình website');
      setSettings({ ...DEFAULT_WEB_SETTINGS });
    } finally {
      if (!signal?.aborted) setIsLoading(false);
    }
  }, []);

  useEffect(() => {
    const controller = new AbortController();
    void refresh(controller.signal);
    return () => controller.abort();
  }, [refresh]);

  const value = useMemo<WebSettingState>(
    () => ({ settings, isLoading, error, refresh }),
    [settings, isLoading, error, refresh],
  );
  return <WebSettingContext.Provider value={value}>{children}</WebSettingContext.Provider>;
}

export function useWebSetting(): WebSettingState {
  const state = useContext(WebSettingContext);
  if (!state) throw new Error('useWebSetting must be used within WebSettingProvider');
  return state;
}
