import { Archive, CheckCircle2, Copy, FileOutput, FolderOpen, Globe, ListTree, Save } from 'lucide-react';
import { useEffect, useId, useRef, useState, type ReactNode } from 'react';

import { getApiBaseUrl } from '../../shared/api/base-url';
import { getAppConfig, putAppConfig } from '../shared/console-api/app-config-api';
import { answerMessage, errorReplyMessage, failureMessage } from '../../shared/admin-session/console-request';
import {
  createManifestOnServer,
  getManifestPaths,
  putManifestPaths,
  type ManifestEntry,
  type ManifestResult,
} from '../shared/console-api/update-manifest-api';
import { PageHeaderCard } from '../shared/console-kit/PageHeaderCard';
import { BusyContent, Spinner } from '../shared/console-kit/Spinner';
import { formatBytes } from '../../shared/format/format';
import { notifyError, notifySuccess } from '../../shared/toast';
import { createOnClient } from './create-on-client';
import { manifestAddresses } from './manifest-urls';
import './update-manifest.css';

const DEFAULT_SOURCE = './uploads/update';
const DEFAULT_OUTPUT = './uploads/update/list.pak';
/** Rows shown in the preview; the title counts them against the whole. */
export const PREVIEW_ROWS = 80;

type Action = 'save' | 'server' | 'client';

/** The error reply's `message`, else the failure's own text, else `fallback`. */
const failedText = (failure: unknown, fallback: string) =>
  errorReplyMessage(failure) || failureMessage(failure) || fallback;

const entryPath = (entry: ManifestEntry) => entry.RelPath ?? entry.relPath ?? '';
const entryHash = (entry: ManifestEntry) => entry.Hash ?? entry.hash ?? '';
const entrySize = (entry: ManifestEntry) => entry.Size ?? entry.size;

function PathField({
  label,
  icon,
  value,
  placeholder,
  onChange,
  help,
}: {
  label: string;
  icon: ReactNode;
  value: string;
  placeholder: string;
  onChange(value: string): void;
  help: ReactNode;
}) {
  const id = useId();
  return (
    <div className="console-field">
      <label className="console-field__label" htmlFor={id}>
        {icon} {label}
      </label>
      <input
        id={id}
        className="console-input console-input--mono"
        value={value}
        placeholder={placeholder}
        spellCheck={false}
        aria-describedby={`${id}-help`}
        onChange={(event) => onChange(event.target.value)}
      />
      <p className="console-field__help" id={`${id}-help`}>
        {help}
      </p>
    </div>
  );
}

async function copyText(text: string) {
  try {
    await navigator.clipboard.writeText(text);
    notifySuccess('Đã copy');
  } catch (failure) {
    notifyError(failureMessage(failure) || 'Không copy được');
  }
}

function CopyBox({ title, value, tooltip, children }: { title: string; value: string; tooltip: string; children?: ReactNode }) {
  return (
    <section className="manifest-link">
      <h3>{title}</h3>
      <div className="manifest-link__value">
        <code>{value}</code>
        <button type="button" className="icon-button" title={tooltip} aria-label={tooltip} onClick={() => void copyText(value)}>
          <Copy size={15} aria-hidden="true" />
        </button>
      </div>
      {children}
    </section>
  );
}

/** Builds list.pak on the portal server or on this machine, and hands its host to the launcher configuration. */
export default function UpdateManifestPage() {
  const [sourceDir, setSourceDir] = useState(DEFAULT_SOURCE);
  const [outputFile, setOutputFile] = useState(DEFAULT_OUTPUT);
  const [hostInput, setHostInput] = useState('');
  const [loading, setLoading] = useState(true);
  const [running, setRunning] = useState<Action | null>(null);
  const [assigning, setAssigning] = useState(false);
  const [result, setResult] = useState<ManifestResult | null>(null);
  // Locks take effect at once, before the disabled buttons have rendered.
  const actionLock = useRef(false);
  const assignLock = useRef(false);
  const alive = useRef(true);

  useEffect(() => {
    alive.current = true;
    const appConfig = getAppConfig().catch(() => null);
    void (async () => {
      try {
        const paths = await getManifestPaths();
        if (!alive.current) return;
        if (paths?.success === true) {
          setSourceDir(paths.config?.sourceDir || DEFAULT_SOURCE);
          setOutputFile(paths.config?.outputFile || DEFAULT_OUTPUT);
        }
      } catch (failure) {
        if (alive.current) notifyError(failedText(failure, 'Không tải được đường dẫn tạo list.pak'));
      }
      const launcher = (await appConfig)?.config;
      if (!alive.current) return;
      setHostInput(launcher?.gameUpdateHost || launcher?.updateHost || '');
      setLoading(false);
    })();
    return () => {
      alive.current = false;
    };
  }, []);

  const runAction = async (action: Action, work: () => Promise<void>) => {
    if (actionLock.current) return;
    actionLock.current = true;
    setRunning(action);
    try {
      await work();
    } finally {
      actionLock.current = false;
      if (alive.current) setRunning(null);
    }
  };

  const savePaths = () =>
    runAction('save', async () => {
      try {
        const answer = await putManifestPaths({ sourceDir, outputFile });
        if (answer?.success === true) {
          if (answer.config?.sourceDir) setSourceDir(answer.config.sourceDir);
          if (answer.config?.outputFile) setOutputFile(answer.config.outputFile);
          notifySuccess(answerMessage(answer) || 'Đã lưu đường dẫn tạo list.pak');
        } else {
          notifyError(answerMessage(answer) || 'Không lưu được đường dẫn');
        }
      } catch (failure) {
        notifyError(failedText(failure, 'Không lưu được đường dẫn'));
      }
    });

  const createServer = () =>
    runAction('server', async () => {
      setResult(null);
      try {
        const answer = await createManifestOnServer({ sourceDir, outputFile });
        if (answer?.success === true) {
          if (alive.current) setResult(answer);
          notifySuccess(answerMessage(answer) || 'Đã tạo list.pak');
        } else {
          notifyError(answerMessage(answer) || 'Tạo list.pak thất bại');
        }
      } catch (failure) {
        notifyError(failedText(failure, 'Tạo list.pak thất bại'));
      }
    });

  const createClient = () =>
    runAction('client', async () => {
      setResult(null);
      const outcome = await createOnClient({ sourceDir, outputFile });
      if (outcome.ok) {
        if (alive.current) setResult(outcome.result);
        notifySuccess(outcome.notice);
      } else {
        notifyError(outcome.notice);
      }
    });

  const addresses = manifestAddresses(result?.publicURL, hostInput, getApiBaseUrl());

  const assignHost = async () => {
    const host = addresses.updateHost;
    if (!host || assignLock.current) return;
    assignLock.current = true;
    setAssigning(true);
    try {
      const current = await getAppConfig();
      const answer = await putAppConfig({ ...(current?.config ?? {}), gameUpdateHost: host });
      if (answer?.success === true) {
        if (alive.current) setHostInput(host);
        notifySuccess('Đã gán Update Host vào cấu hình App');
      } else {
        notifyError(answerMessage(answer) || 'Không lưu được Update Host');
      }
    } catch (failure) {
      notifyError(failedText(failure, 'Không lưu được Update Host'));
    } finally {
      assignLock.current = false;
      if (alive.current) setAssigning(false);
    }
  };

  const busy = running !== null;
  const entries = Array.isArray(result?.entries) ? result.entries : [];
  const shown = entries.slice(0, PREVIEW_ROWS);

  return (
    <div className="update-manifest">
      <PageHeaderCard icon={Archive} title="Create File Update">
        <p>
          Quét thư mục update trên server hoặc trên máy client và tạo <code>list.pak</code> theo format{' '}
          <code>path|SHA256|size</code>.
        </p>
        {loading && (
          <span className="console-inline-loading">
            <Spinner size={14} /> Đang tải đường dẫn đã lưu...
          </span>
        )}
      </PageHeaderCard>

      <section className="console-card manifest-form" aria-label="Tạo list.pak">
        <div className="console-fields">
          <div className="console-field--wide">
            <PathField
              label="Update Host/CDN"
              icon={<Globe size={15} aria-hidden="true" />}
              value={hostInput}
              placeholder="https://cdn.tenmien-cua-ban.vn/tavrin/files"
              onChange={setHostInput}
              help={
                <>
                  Nếu file update nằm trên CDN/hosting riêng, nhập host chứa <code>list.pak</code> tại đây. Có thể khác
                  host API/servercore.
                </>
              }
            />
          </div>
          <PathField
            label="Thư mục nguồn"
            icon={<FolderOpen size={15} aria-hidden="true" />}
            value={sourceDir}
            placeholder={DEFAULT_SOURCE}
            onChange={setSourceDir}
            help="Đặt toàn bộ file game/patch đã giải nén vào thư mục này. Server sẽ quét đệ quy tất cả file con."
          />
          <PathField
            label="File output"
            icon={<FileOutput size={15} aria-hidden="true" />}
            value={outputFile}
            placeholder={DEFAULT_OUTPUT}
            onChange={setOutputFile}
            help={
              <>
                Nên để trong cùng thư mục nguồn để client tải qua <code>Update Host/list.pak</code>.
              </>
            }
          />
        </div>
        <div className="console-actions console-actions--end">
          <button type="button" className="button" disabled={busy} onClick={() => void savePaths()}>
            <BusyContent busy={running === 'save'} busyText="Đang lưu...">
              <Save size={16} aria-hidden="true" /> Lưu đường dẫn
            </BusyContent>
          </button>
          <button type="button" className="button button--gold" disabled={busy} onClick={() => void createServer()}>
            <BusyContent busy={running === 'server'} busyText="Đang tạo...">
              Create ở server
            </BusyContent>
          </button>
          <button type="button" className="button button--gold" disabled={busy} onClick={() => void createClient()}>
            <BusyContent busy={running === 'client'} busyText="Đang tạo...">
              Create ở client
            </BusyContent>
          </button>
        </div>
      </section>

      {result?.success === true && (
        <section className="console-card manifest-result" aria-label="Kết quả tạo list.pak">
          <div className="manifest-result__head">
            <CheckCircle2 size={22} aria-hidden="true" />
            <div>
              <h2>{result.message}</h2>
              <p>
                {result.client ? 'Nguồn tạo: Client. ' : 'Nguồn tạo: Server. '}
                Tổng dung lượng: {formatBytes(result.totalBytes)}. File output: {result.outputFile}
              </p>
            </div>
          </div>

          {addresses.listUrl && (
            <div className="manifest-links">
              <CopyBox title="list.pak public URL" value={addresses.listUrl} tooltip="Copy list.pak URL" />
              <CopyBox title="Update Host dùng cho App" value={addresses.updateHost} tooltip="Copy Update Host">
                <button
                  type="button"
                  className="button button--gold"
                  disabled={assigning}
                  onClick={() => void assignHost()}
                >
                  {assigning && <Spinner />}
                  Gán vào Update Host
                </button>
              </CopyBox>
            </div>
          )}

          <div className="manifest-preview">
            <h3>
              <ListTree size={16} aria-hidden="true" /> Preview manifest ({shown.length}/{result.files ?? 0})
            </h3>
            <ul className="manifest-preview__list">
              {shown.map((entry, index) => (
                <li key={`${index}:${entryPath(entry)}`}>
                  <span className="manifest-preview__path">{entryPath(entry)}</span>
                  <span className="manifest-preview__hash" title={entryHash(entry)}>
                    {entryHash(entry)}
                  </span>
                  <span className="manifest-preview__size">{formatBytes(entrySize(entry))}</span>
                </li>
              ))}
            </ul>
          </div>
        </section>
      )}
    </div>
  );
}
