import { FolderOpen, Loader2, Play, RefreshCw, Square } from 'lucide-react';

import type { ReactNode } from 'react';

import type { LauncherOptions } from './game-page-logic';

interface Props {
  busy: boolean;
  options: LauncherOptions;
  onOptions(next: LauncherOptions): void;
  onEnter(): void;
  onStop(): void;
  onReload(): void;
  onAuto(): void;
  /** Further player settings, below the launch options. */
  children?: ReactNode;
}

/** The desktop-only panel: the main buttons and the launch options. */
export function LauncherOptionsPanel({ busy, options, onOptions, onEnter, onStop, onReload, onAuto, children }: Props) {
  const change = <K extends keyof LauncherOptions>(key: K, value: LauncherOptions[K]) =>
    onOptions({ ...options, [key]: value });
  return (
    <aside className="panel launcher-options" aria-labelledby="launcher-options-title">
      <p className="eyebrow">Autoupdate</p>
      <h2 id="launcher-options-title">Launcher Options</h2>
      <div className="launcher-options__buttons">
        <button type="button" className="button button--gold button--wide" disabled={busy} onClick={onEnter}>
          {busy ? <Loader2 size={16} className="spin" aria-hidden="true" /> : <Play size={16} aria-hidden="true" />}
          Vào Game
        </button>
        {busy && (
          <button type="button" className="button button--danger button--wide" onClick={onStop}>
            <Square size={14} aria-hidden="true" />
            Dừng
          </button>
        )}
        <button type="button" className="button" title="Tải lại config từ server" disabled={busy} onClick={onReload}>
          <RefreshCw size={14} aria-hidden="true" />
          Reload
        </button>
        <button type="button" className="button" title="Mở thư mục hoặc file Auto đã cấu hình" disabled={busy} onClick={onAuto}>
          <FolderOpen size={14} aria-hidden="true" />
          Mở Auto
        </button>
      </div>
      <div className="launcher-options__fields">
        <label className="field">
          <span>Màn hình</span>
          <select
            value={options.displayMode}
            onChange={(event) => change('displayMode', event.target.value as LauncherOptions['displayMode'])}
          >
            <option value="window">Cửa sổ</option>
            <option value="fullscreen">Toàn màn hình</option>
          </select>
        </label>
        <label className="field">
          <span>Độ phân giải</span>
          <select
            value={options.resolution}
            onChange={(event) => change('resolution', event.target.value as LauncherOptions['resolution'])}
          >
            <option value="800x600">800x600</option>
            <option value="1024x768">1024x768</option>
          </select>
        </label>
        <label className="field">
          <span>Đồ họa</span>
          <select
            value={options.graphics}
            onChange={(event) => change('graphics', event.target.value as LauncherOptions['graphics'])}
          >
            <option value="2d">2D</option>
            <option value="3d">3D</option>
          </select>
        </label>
        <div className="launcher-options__checks">
          <label className="check">
            <input
              type="checkbox"
              checked={options.dynamicLight}
              onChange={(event) => change('dynamicLight', event.target.checked)}
            />
            <span>Dynamic</span>
          </label>
          <label className="check">
            <input type="checkbox" checked={options.shxt} onChange={(event) => change('shxt', event.target.checked)} />
            <span>SHXT</span>
          </label>
        </div>
      </div>
      {children}
    </aside>
  );
}
