import { ArrowLeft, ShieldAlert } from 'lucide-react';
import { useEffect, useMemo, useRef, useState, useSyncExternalStore } from 'react';

import { fetchAppConfig } from '../../shared/api/app-config-api';
import { callGameBridge } from '../../shared/host/game-bridge';
import { followProgress } from '../../shared/host/progress-feed';
import { useWebSetting } from '../../shared/settings/WebSettingProvider';
import { notifyError, notifySuccess } from '../../shared/toast';
import { DownloadCapControl } from './DownloadCapControl';
import { GameList, type GameEntry } from './GameList';
import {
  DEFAULT_LAUNCHER_OPTIONS,
  gameSiteName,
  hubEnabled,
  isBusy,
  type LauncherConfig,
  type LauncherOptions,
} from './game-page-logic';
import { LauncherOptionsPanel } from './LauncherOptionsPanel';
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
import { createLauncherStore, type LauncherStore } from './launcher-store';
import { PlatformCards, type Platform } from './PlatformCards';
import { StatusPanel, type StatusActions } from './StatusPanel';
import { useDesktopMode } from './use-desktop-mode';
import './game-page.css';

const PRIMARY_GAME = 'primary-game';
const PROGRESS_WAIT_MS = 5_000;

const callBridge = (name: BridgeFunction, ...args: unknown[]) =>
  (callGameBridge as (name: BridgeFunction, ...args: unknown[]) => Promise<unknown>)(name, ...args);

/** The game page at "/tai-game": install, update and start the game from the launcher window. */
export default function GamePage() {
  const { settings } = useWebSetting();
  const desktop = useDesktopMode();
  const [store] = useState<LauncherStore>(() => createLauncherStore());
  const model = useSyncExternalStore(store.subscribe, store.published);
  const [selected, setSelected] = useState<string | null>(null);
  const [platform, setPlatform] = useState<Platform>('windows');
  const [options, setOptions] = useState<LauncherOptions>(() => ({ ...DEFAULT_LAUNCHER_OPTIONS }));
  const optionsRef = useRef(options);
  optionsRef.current = options;

  const ctx = useMemo<FlowContext>(
    () => ({
      store,
      call: callBridge,
      options: () => optionsRef.current,
      notifySuccess,
      notifyError,
      alert: (text) => window.alert(text),
    }),
    [store],
  );

  useEffect(() => () => store.dispose(), [store]);

  // Inside the launcher: follow progress, then read configuration and install state.
  useEffect(() => {
    if (!desktop) return;
    let current = true;
    const unsubscribe = followProgress((record) => applyProgressRecord(ctx, record), { waitMs: PROGRESS_WAIT_MS });
    void bootDesktop(ctx, () => current);
    return () => {
      current = false;
      unsubscribe();
    };
  }, [desktop, ctx]);

  // In a plain browser: only the server's launcher configuration, for the list and the title.
  useEffect(() => {
    if (desktop) return;
    const controller = new AbortController();
    fetchAppConfig(controller.signal).then(
      (config) => {
        if (!controller.signal.aborted) store.set({ config: config as LauncherConfig });
      },
      (failure: unknown) => {
        if (!controller.signal.aborted) console.error('[Tavrin] web app-config failed:', failure);
      },
    );
    return () => controller.abort();
  }, [desktop, store]);

  const siteName = gameSiteName(settings.site_name, model.config);
  const hub = hubEnabled(model.config);
  const busy = isBusy(model.state);
  const games = useMemo<GameEntry[]>(
    () => [{ id: PRIMARY_GAME, title: siteName, genre: 'Nhập vai nhiều người chơi', image: '/images/bg.jpg' }],
    [siteName],
  );

  const actions: StatusActions = useMemo(
    () => ({
      onEnter: () => void enterGame(ctx),
      onCheck: () => void checkForUpdates(ctx),
      onUpdate: () => void applyPendingUpdates(ctx),
      onFull: () => void downloadFullGame(ctx),
      onBrowserDownload: (url: string) => void downloadThroughBrowser(ctx, url),
      onStop: () => void stopWork(ctx),
      onRepair: () => void verifyAndRepair(ctx),
    }),
    [ctx],
  );

  if (selected === null && hub) {
    return (
      <div className="game-page">
        <GameList siteName={siteName} games={games} onSelect={setSelected} />
      </div>
    );
  }

  return (
    <div className="game-page">
      <div className="launcher-view">
        {hub && (
          <button type="button" className="button button--ghost launcher-view__back" onClick={() => setSelected(null)}>
            <ArrowLeft size={16} aria-hidden="true" />
            Games
          </button>
        )}

        <div className={`launcher-view__grid${desktop ? '' : ' launcher-view__grid--web'}`}>
          {desktop && (
            <LauncherOptionsPanel
              busy={busy}
              options={options}
              onOptions={setOptions}
              onEnter={actions.onEnter}
              onStop={actions.onStop}
              onReload={() => void reloadConfig(ctx)}
              onAuto={() => void openAutoTool(ctx)}
            >
              <DownloadCapControl call={ctx.call} />
            </LauncherOptionsPanel>
          )}

          <div className="launcher-view__main">
            <header className="launcher-view__head">
              <h1>{siteName}</h1>
              <p>Bấm Vào Game để tự kiểm tra cập nhật và khởi chạy</p>
            </header>

            {desktop ? (
              <StatusPanel model={model} linkPc={settings.link_pc} actions={actions} />
            ) : (
              <section className="panel web-mode" aria-labelledby="web-mode-title">
                <h2 id="web-mode-title">Chế độ Web Dev</h2>
                <p>
                  Tính năng tải/cập nhật game chỉ khả dụng khi chạy trong Tavrin client. Mở file client đã cấu hình
                  trên server để dùng đầy đủ tính năng.
                </p>
              </section>
            )}
          </div>
        </div>

        <PlatformCards platform={platform} onSelect={setPlatform} />

        <aside className="game-notice" aria-label="Lưu ý">
          <ShieldAlert size={20} aria-hidden="true" />
          <div>
            <p>
              Nếu gặp cảnh báo bảo mật từ Windows Defender, hãy chọn "Thêm vào ngoại lệ" hoặc tắt tạm thời Real-time
              Protection.
            </p>
            <p>Game được tự động cập nhật mỗi khi có phiên bản mới — chỉ cần nhấn "Kiểm tra cập nhật".</p>
          </div>
        </aside>
      </div>
    </div>
  );
}
