import { CheckCircle2, Square, TriangleAlert } from 'lucide-react';
import { useState } from 'react';
import { Link } from 'react-router-dom';

import { formatBytes } from '../../shared/format/format';
import type { UpdateItem } from '../../shared/host/bridge-types';
import { isLinkSet } from '../../shared/settings/web-settings';
import {
  fullGameUrl,
  hasNoInstallSource,
  isBusy,
  isGoogleDriveUrl,
  patchUrl,
  scrubSensitiveText,
  showsDownloadOptions,
  speedLine,
  totalSize,
} from './game-page-logic';
import type { LauncherModel } from './launcher-store';

export interface StatusActions {
  onEnter(): void;
  onCheck(): void;
  onUpdate(): void;
  onFull(): void;
  onBrowserDownload(url: string): void;
  onStop(): void;
  onRepair(): void;
}

function ProgressBar({ label, percent, tone, thin = false }: { label: string; percent: number; tone: string; thin?: boolean }) {
  return (
    <div
      className={`progress-track${thin ? ' progress-track--thin' : ''}`}
      role="progressbar"
      aria-label={label}
      aria-valuemin={0}
      aria-valuemax={100}
      aria-valuenow={percent}
    >
      <div className={`progress-bar progress-bar--${tone}`} style={{ width: `${percent}%` }} />
    </div>
  );
}

function InstallSummary({ model, linkPc }: { model: LauncherModel; linkPc: string | undefined }) {
  const { install, config } = model;
  if (install === null) return <p className="status__lead">Đang kiểm tra...</p>;
  if (install.installed === true) {
    return (
      <div className="status__install">
        <CheckCircle2 size={22} aria-hidden="true" className="status__icon" />
        <div>
          <p className="status__lead">Game đã được cài đặt</p>
          <p>Đã tìm thấy file game trong thư mục cài đặt.</p>
          <p className="muted">Dung lượng: {formatBytes(install.exeSize)}</p>
        </div>
      </div>
    );
  }
  return (
    <div className="status__install">
      <TriangleAlert size={22} aria-hidden="true" className="status__icon" />
      <div>
        <p className="status__lead">Chưa thấy file game trong thư mục hiện tại</p>
        <p>Nhấn "Vào Game" để quét list.pak và tự cập nhật từ server.</p>
        {hasNoInstallSource(config) && (
          <div className="status__warning">
            <p>
              ⚠️ Quản trị viên chưa cấu hình <strong>Update Host</strong> trong trang{' '}
              <Link to="/adminManager/app-config">Admin → Cấu hình App</Link>
            </p>
            {isLinkSet(linkPc) && (
              <p>
                Hoặc dùng link từ mục "Cài đặt web" →{' '}
                <a href={linkPc} target="_blank" rel="noreferrer noopener">
                  {linkPc}
                </a>
              </p>
            )}
          </div>
        )}
      </div>
    </div>
  );
}

function DownloadOptions({ model, actions }: { model: LauncherModel; actions: StatusActions }) {
  const full = fullGameUrl(model.config);
  const patch = patchUrl(model.config);
  const installed = model.install?.installed === true;
  return (
    <div className="download-options">
      {full && (
        <div className="download-option">
          <h3>{installed ? 'Tải lại bản Full' : 'Tải bản Full'}</h3>
          <p>Bộ cài đầy đủ, tự giải nén và cài vào thư mục game.</p>
          <div className="download-option__buttons">
            <button type="button" className="button button--gold" onClick={actions.onFull}>
              Tải Full
            </button>
            {isGoogleDriveUrl(full) && (
              <button
                type="button"
                className="button"
                title="Mở trình duyệt nội bộ để tải file lớn từ Google Drive"
                onClick={() => actions.onBrowserDownload(full)}
              >
                🌐 Tải Full qua trình duyệt
              </button>
            )}
          </div>
        </div>
      )}
      {patch && (
        <div className="download-option">
          <h3>Tải bản Patch</h3>
          <p>Gói cập nhật, tải xong tự giải nén đè vào thư mục game.</p>
          <div className="download-option__buttons">
            <button
              type="button"
              className="button"
              title="Tải patch, tự giải nén vào thư mục game và xóa file nén"
              onClick={() => actions.onBrowserDownload(patch)}
            >
              Tải Patch
            </button>
          </div>
        </div>
      )}
    </div>
  );
}

/** The files of the last check, listed only while the list is open (a first install lists every file). */
/** The two checks offered beside the main action when no step runs. */
function CheckButtons({ actions }: { actions: StatusActions }) {
  return (
    <>
      <button type="button" className="button" onClick={actions.onCheck}>
        Kiểm tra cập nhật
      </button>
      <button
        type="button"
        className="button"
        title="Kiểm tra mọi file của game và tải lại file lỗi hoặc bị thiếu"
        onClick={actions.onRepair}
      >
        Kiểm tra & sửa lỗi
      </button>
    </>
  );
}

function PendingFiles({ pending }: { pending: readonly UpdateItem[] }) {
  const [open, setOpen] = useState(false);
  return (
    <details className="status__files" onToggle={(event) => setOpen(event.currentTarget.open)}>
      <summary>Danh sách {pending.length} file cần cập nhật</summary>
      {open && (
        <ul>
          {pending.map((item, index) => (
            <li key={`${index}:${item.relPath}`}>
              <span className="status__file-path">{item.relPath}</span>
              <span className="muted">{formatBytes(item.size)}</span>
            </li>
          ))}
        </ul>
      )}
    </details>
  );
}

/** Install state, progress, errors and the actions that fit the moment. */
export function StatusPanel({
  model,
  linkPc,
  actions,
}: {
  model: LauncherModel;
  linkPc: string | undefined;
  actions: StatusActions;
}) {
  const busy = isBusy(model.state);
  const installed = model.install?.installed === true;
  const overall = model.bars.overall;
  const barTone = model.state === 'extracting' ? 'amber' : 'blue';
  const fileLabel = model.bars.fileName ? scrubSensitiveText(model.bars.fileName) : 'Tệp hiện tại';
  const failed = model.state === 'error';
  const progressText = scrubSensitiveText(model.progress.message || model.state);
  const pending = model.pending;
  const speed = speedLine(model.progress);

  return (
    <section
      className={`panel status ${installed ? 'status--installed' : 'status--missing'}`}
      aria-label="Trạng thái game"
      data-state={model.state}
    >
      <InstallSummary model={model} linkPc={linkPc} />

      {busy && (
        <div className="status__progress">
          <div className="status__progress-line">
            <span className="status__progress-text" role="status">
              {progressText}
            </span>
            <span className="status__percent">{overall}%</span>
          </div>
          <ProgressBar label="Tiến độ" percent={overall} tone={barTone} />
          <div className="status__progress-line status__progress-line--file">
            <span className="status__file-name">{fileLabel}</span>
            <span className="status__percent">{model.bars.file}%</span>
          </div>
          <ProgressBar label="Tệp hiện tại" percent={model.bars.file} tone={barTone} thin />
          {speed && (
            <p className="status__speed" aria-label="Tốc độ tải">
              {speed}
            </p>
          )}
        </div>
      )}

      {model.error && (
        <div className="status__error" role="alert">
          {scrubSensitiveText(model.error)}
        </div>
      )}

      {!busy && (
        <div className="status__summary">
          {pending.length > 0 ? (
            <>
              <p className="status__lead">Có {pending.length} file cần cập nhật</p>
              <p className="muted">Dung lượng cập nhật: {formatBytes(totalSize(pending))}</p>
              <div className="status__buttons">
                <button type="button" className="button button--gold" onClick={actions.onUpdate}>
                  Cập nhật {pending.length} file
                </button>
                <CheckButtons actions={actions} />
              </div>
            </>
          ) : (
            <>
              {/* After a failure the error box above is the summary: no "Sẵn sàng" over a stale step. */}
              {!failed && <p className="status__lead">Sẵn sàng</p>}
              <p className="muted" role="status">
                {(!failed && model.progress.message) || 'Bấm Vào Game để bắt đầu autoupdate.'}
              </p>
              <div className="status__buttons">
                <button type="button" className="button button--gold" onClick={actions.onEnter}>
                  Vào Game
                </button>
                <CheckButtons actions={actions} />
              </div>
            </>
          )}
        </div>
      )}

      {showsDownloadOptions(model.config, busy) && <DownloadOptions model={model} actions={actions} />}

      {busy && (
        <button type="button" className="button button--danger" onClick={actions.onStop}>
          <Square size={14} aria-hidden="true" />
          Dừng
        </button>
      )}

      {pending.length > 0 && model.state === 'idle' && <PendingFiles pending={pending} />}
    </section>
  );
}
