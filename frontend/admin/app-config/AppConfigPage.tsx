import { AlertTriangle, Gamepad, Save, Settings } from 'lucide-react';
import { useCallback, useEffect, useId, useRef, useState } from 'react';

import {
  getAppConfig,
  putAppConfig,
  type LauncherConfigRecord,
} from '../shared/console-api/app-config-api';
import { answerMessage, errorReplyMessage, failureMessage } from '../../shared/admin-session/console-request';
import { PageHeaderCard } from '../shared/console-kit/PageHeaderCard';
import { BusyContent, CenteredSpinner } from '../shared/console-kit/Spinner';
import { Switch } from '../shared/console-kit/Switch';
import { notifyError, notifySuccess } from '../../shared/toast';
import { CONFIG_FIELDS, HUB_GAME, type ConfigField } from './app-config-fields';
import { emptyValueHint, ignoredKeys, isHubGameOn, isSwitchOn, oldServerWarning, textRecord } from './app-config-logic';
import { UpdateIniTools } from './UpdateIniTools';
import './app-config.css';

function FieldControl({
  field,
  value,
  fallback,
  onChange,
}: {
  field: ConfigField;
  value: string | undefined;
  fallback: string | undefined;
  onChange(value: string): void;
}) {
  const id = useId();
  const Icon = field.icon;
  const hint = emptyValueHint(value, fallback);
  const label = (
    <>
      <Icon size={15} aria-hidden="true" />
      <span>{field.label}</span>
      {hint && <span className="console-field__hint">{hint}</span>}
    </>
  );

  if (field.input === 'switch') {
    const on = isSwitchOn(value);
    return (
      <>
        <span className="console-field__label">{label}</span>
        <Switch
          checked={on}
          label={field.label}
          text={on ? field.switchText!.on : field.switchText!.off}
          onChange={(next) => onChange(next ? 'true' : 'false')}
        />
        <p className="console-field__help">{field.description}</p>
      </>
    );
  }

  const common = {
    id,
    className: 'console-input console-input--mono',
    placeholder: field.placeholder,
    value: value ?? '',
    'aria-describedby': `${id}-help`,
  };
  return (
    <>
      <label className="console-field__label" htmlFor={id}>
        {label}
      </label>
      {field.input === 'textarea' ? (
        <textarea {...common} rows={4} onChange={(event) => onChange(event.target.value)} />
      ) : (
        <input
          {...common}
          type={field.input === 'password' ? 'password' : 'text'}
          autoComplete={field.input === 'password' ? 'new-password' : 'off'}
          spellCheck={false}
          onChange={(event) => onChange(event.target.value)}
        />
      )}
      <p className="console-field__help" id={`${id}-help`}>
        {field.description}
      </p>
    </>
  );
}

/** The launcher configuration the portal hands out, and the local update.ini tools. */
export default function AppConfigPage() {
  const [record, setRecord] = useState<LauncherConfigRecord>({});
  const [defaults, setDefaults] = useState<LauncherConfigRecord>({});
  const [loading, setLoading] = useState(true);
  const [saving, setSaving] = useState(false);
  const [warning, setWarning] = useState('');
  const savingNow = useRef(false);
  const alive = useRef(true);

  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  const load = useCallback(async () => {
    setLoading(true);
    setWarning('');
    try {
      const answer = await getAppConfig();
      if (!alive.current) return;
      if (answer?.success === true) {
        const config = textRecord(answer.config);
        setRecord(config);
        setDefaults(textRecord(answer.defaults));
        setWarning(oldServerWarning(config));
      }
    } catch (failure) {
      if (!alive.current) return;
      setWarning(`Không thể tải cấu hình: ${errorReplyMessage(failure) || failureMessage(failure)}`);
    } finally {
      if (alive.current) setLoading(false);
    }
  }, []);

  useEffect(() => {
    void load();
  }, [load]);

  const setValue = (key: string, value: string) => setRecord((held) => ({ ...held, [key]: value }));

  const save = async () => {
    if (savingNow.current) return;
    savingNow.current = true;
    setSaving(true);
    try {
      const answer = await putAppConfig(record);
      if (answer?.success === true) {
        notifySuccess(answerMessage(answer) || 'Đã lưu cấu hình');
        const ignored = ignoredKeys(answer.ignored);
        if (ignored.length > 0) {
          notifyError(`Server bỏ qua key: ${ignored.join(', ')}. Hãy restart server Core bản mới.`);
        }
        void load();
      } else {
        notifyError(answerMessage(answer) || 'Lưu thất bại');
      }
    } catch (failure) {
      notifyError(errorReplyMessage(failure) || 'Có lỗi xảy ra');
    } finally {
      savingNow.current = false;
      if (alive.current) setSaving(false);
    }
  };

  const restore = () => {
    if (!window.confirm('Khôi phục tất cả về mặc định?')) return;
    setRecord({ ...defaults });
  };

  if (loading) return <CenteredSpinner />;

  const hubOn = isHubGameOn(record[HUB_GAME.key], defaults[HUB_GAME.key]);

  return (
    <div className="app-config">
      <PageHeaderCard icon={Settings} title="Cấu hình App Client">
        <p>
          Cấu hình này thay thế cho file <code>app-config.json</code> trước đây. App client sẽ tự động lấy từ server khi
          khởi động.
        </p>
      </PageHeaderCard>

      {warning && (
        <div className="console-box console-box--error" role="alert">
          <AlertTriangle size={18} aria-hidden="true" />
          <p>{warning}</p>
        </div>
      )}

      <section className="console-card app-config__hub" aria-labelledby="hub-game-title">
        <div className="app-config__hub-head">
          <h2 className="console-card__title" id="hub-game-title">
            <Gamepad size={18} aria-hidden="true" /> {HUB_GAME.title}
          </h2>
          <Switch
            checked={hubOn}
            label={HUB_GAME.title}
            text={hubOn ? HUB_GAME.on : HUB_GAME.off}
            onChange={(next) => setValue(HUB_GAME.key, next ? 'true' : 'false')}
          />
        </div>
        <p className="console-field__help">{HUB_GAME.description}</p>
      </section>

      <section className="console-card">
        <div className="console-fields">
          {CONFIG_FIELDS.map((field) => (
            <div
              key={field.key}
              className={`console-field${field.wide || field.input === 'textarea' ? ' console-field--wide' : ''}`}
            >
              <FieldControl
                field={field}
                value={record[field.key]}
                fallback={defaults[field.key]}
                onChange={(value) => setValue(field.key, value)}
              />
              {field.key === 'apiBaseUrl' && <UpdateIniTools apiBaseUrl={record.apiBaseUrl ?? ''} />}
            </div>
          ))}
        </div>
      </section>

      <div className="console-actions console-actions--split app-config__actions">
        <button type="button" className="button" onClick={restore} disabled={saving}>
          ↺ Khôi phục mặc định
        </button>
        <button type="button" className="button button--gold" onClick={() => void save()} disabled={saving}>
          <BusyContent busy={saving} busyText="Đang lưu...">
            <Save size={16} aria-hidden="true" /> Lưu cấu hình
          </BusyContent>
        </button>
      </div>

      <aside className="console-box console-box--note app-config__notes">
        <div>
          <h2>💡 Lưu ý</h2>
          <ul>
            <li>Sau khi lưu, app client sẽ tự động nhận config mới khi khởi động lại (hoặc refresh)</li>
            <li>
              Nếu đổi API URL, cần khởi động lại app client vì base URL của HTTP client được cố định lúc app khởi động
            </li>
            <li>Các thay đổi khác (download URL, exe name, dir name) áp dụng ngay khi user mở trang Tải Game</li>
          </ul>
        </div>
      </aside>
    </div>
  );
}
