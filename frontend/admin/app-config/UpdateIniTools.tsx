import { FileKey, FileSearch } from 'lucide-react';
import { useRef, useState } from 'react';

import { Spinner } from '../shared/console-kit/Spinner';
import { notifyError, notifySuccess } from '../../shared/toast';
import {
  READ_UPDATE_INI,
  WRITE_UPDATE_INI,
  pendingStatus,
  runUpdateIniAction,
  type ToolStatus,
} from './update-ini-flow';

const NEED_URL = 'Vui lòng nhập API Base URL trước khi tạo update.ini';

function StatusBox({ status }: { status: ToolStatus }) {
  const tone = status.pending ? 'pending' : status.ok ? 'ok' : 'error';
  const message = status.message || (status.ok ? 'Đã giải mã update.ini' : 'Không giải mã được update.ini');
  return (
    <div className={`console-box console-box--${tone} update-ini-status`} role="status" aria-label="Trạng thái update.ini">
      <p>{message}</p>
      <p>Path: {status.path || '(không rõ)'}</p>
      {status.encrypted !== undefined && <p>Mã hóa: {status.encrypted}</p>}
      {status.apiBaseUrl !== undefined && <p>Giải mã: {status.apiBaseUrl}</p>}
    </div>
  );
}

/** The two update.ini buttons under the API field and the last result. */
export function UpdateIniTools({ apiBaseUrl }: { apiBaseUrl: string }) {
  const [busy, setBusy] = useState(false);
  const [status, setStatus] = useState<ToolStatus | null>(null);
  const running = useRef(false);

  const run = async (write: boolean) => {
    if (running.current) return;
    const url = write ? apiBaseUrl.trim() : '';
    if (write && !url) {
      setStatus({ ok: false, pending: false, message: NEED_URL });
      notifyError(NEED_URL);
      return;
    }
    const action = write ? WRITE_UPDATE_INI : READ_UPDATE_INI;
    running.current = true;
    setBusy(true);
    setStatus(pendingStatus(action, url));
    try {
      const outcome = await runUpdateIniAction(action, url);
      setStatus(outcome.status);
      (outcome.notice.kind === 'success' ? notifySuccess : notifyError)(outcome.notice.text);
    } finally {
      running.current = false;
      setBusy(false);
    }
  };

  return (
    <div className="update-ini-tools">
      <div className="console-actions">
        <button type="button" className="button" disabled={busy} onClick={() => void run(true)}>
          {busy ? <Spinner /> : <FileKey size={16} aria-hidden="true" />} Mã hóa và tạo update.ini
        </button>
        <button type="button" className="button" disabled={busy} onClick={() => void run(false)}>
          {busy ? <Spinner /> : <FileSearch size={16} aria-hidden="true" />} Giải mã update.ini
        </button>
      </div>
      {status && <StatusBox status={status} />}
    </div>
  );
}
