import { CheckCircle2, Database, KeyRound, PlugZap, Save, XCircle } from 'lucide-react';
import { useId, useState } from 'react';

import {
  answerMessage,
  errorReplyMessage,
  type ConsoleAnswer,
} from '../../../shared/admin-session/console-request';
import { saveGameDbConfig, testGameDbConfig } from '../../shared/console-api/config-settings-api';
import { BusyContent } from '../../shared/console-kit/Spinner';
import { Switch } from '../../shared/console-kit/Switch';
import { useBusy } from '../../shared/console-kit/use-busy';
import { notifyError, notifySuccess } from '../../../shared/toast';
import {
  authModeOf,
  defaultHint,
  EXAMPLE_MACHINE_NAME,
  gameDbRequestBody,
  inputText,
  MSSQL_FIELDS,
  mssqlSwitchOn,
  switchText,
  type GameDbRecord,
  type MssqlField,
} from './mssql-record';

const WINDOWS_USER_NOTE = 'Windows Authentication không dùng user/password trong form này.';

interface TestResult {
  success: boolean;
  message: string;
}

export function MssqlTab({
  record,
  defaults,
  onChange,
  onSaved,
}: {
  record: GameDbRecord;
  defaults: Record<string, unknown>;
  onChange(next: GameDbRecord): void;
  /** Runs after a successful save: the page loads every record again. */
  onSaved(): void;
}) {
  const [testing, runTest] = useBusy();
  const [saving, runSave] = useBusy();
  const [result, setResult] = useState<TestResult | null>(null);
  const windows = authModeOf(record) === 'windows';
  const either = testing || saving;

  const set = (key: string, value: string) => onChange({ ...record, [key]: value });

  const test = () =>
    runTest(async () => {
      setResult(null);
      try {
        const reply = await testGameDbConfig(gameDbRequestBody(record));
        const success = reply?.success === true;
        const text = answerMessage(reply) || (success ? 'Kết nối MSSQL OK' : 'Kết nối MSSQL thất bại');
        setResult({ success, message: text });
        if (success) notifySuccess(text);
        else notifyError(text);
      } catch (failure) {
        const text = errorReplyMessage(failure) || 'Kết nối MSSQL thất bại';
        setResult({ success: false, message: text });
        notifyError(text);
      }
    });

  const save = () =>
    runSave(async () => {
      setResult(null);
      let reply: ConsoleAnswer;
      try {
        reply = await saveGameDbConfig(gameDbRequestBody(record));
      } catch (failure) {
        notifyError(errorReplyMessage(failure) || 'Lưu cấu hình MSSQL thất bại');
        return;
      }
      if (reply?.success === true) {
        notifySuccess(answerMessage(reply) || 'Đã lưu cấu hình MSSQL');
        onSaved();
      } else {
        notifyError(answerMessage(reply) || 'Lưu cấu hình MSSQL thất bại');
      }
    });

  return (
    <section className="console-card" aria-labelledby="mssql-title">
      <h2 className="console-card__title" id="mssql-title">
        <Database size={18} aria-hidden="true" />
        Kết nối MSSQL Game
      </h2>
      <p className="config-settings__lead">Dùng để tạo và đồng bộ account game trong bảng Account_Info.</p>

      <div className="config-settings__switches">
        <Switch
          label="Đồng bộ MSSQL"
          checked={mssqlSwitchOn(record.enabled)}
          onChange={(on) => set('enabled', switchText(on))}
          text={mssqlSwitchOn(record.enabled) ? 'Đang bật đồng bộ MSSQL' : 'Đang tắt đồng bộ MSSQL'}
        />
        <Switch
          label="Trust server certificate"
          checked={mssqlSwitchOn(record.trustServerCertificate)}
          onChange={(on) => set('trustServerCertificate', switchText(on))}
          text="Trust server certificate"
        />
        {(record.hasPassword === true || record.hasPassword === 'true') && (
          <span className="config-badge config-badge--ok">
            <CheckCircle2 size={14} aria-hidden="true" /> Đã lưu password
          </span>
        )}
      </div>

      <fieldset className="config-settings__auth">
        <legend className="console-field__label">
          <KeyRound size={15} aria-hidden="true" /> Kiểu đăng nhập
        </legend>
        <label className="check">
          <input
            type="radio"
            name="mssql-auth-mode"
            checked={!windows}
            onChange={() => set('authMode', 'sql')}
          />
          SQL Server Authentication (sa/user/password)
        </label>
        <label className="check">
          <input
            type="radio"
            name="mssql-auth-mode"
            checked={windows}
            onChange={() => set('authMode', 'windows')}
          />
          Windows Authentication (giống SSMS)
        </label>
        {windows && (
          <p className="console-field__help">
            {'Server Core sẽ đăng nhập MSSQL bằng tài khoản Windows đang chạy file server. Có thể nhập Host '}
            <code>{`${EXAMPLE_MACHINE_NAME}\\SQLExpress`}</code>
            {' và để trống Instance, hoặc Host '}
            <code>{EXAMPLE_MACHINE_NAME}</code>
            {' + Instance SQLExpress.'}
          </p>
        )}
      </fieldset>

      <div className="console-fields">
        {MSSQL_FIELDS.map((field) => (
          <MssqlInput
            key={field.key}
            field={field}
            value={record[field.key]}
            hint={defaultHint(field.key, record, defaults)}
            disabled={windows && (field.key === 'user' || field.key === 'password')}
            onChange={(text) => set(field.key, text)}
          />
        ))}
      </div>

      {result && (
        <div
          className={`console-box ${result.success ? 'console-box--ok' : 'console-box--error'} config-settings__result`}
          role="status"
        >
          {result.success ? <CheckCircle2 size={18} aria-hidden="true" /> : <XCircle size={18} aria-hidden="true" />}
          <p>{result.message}</p>
        </div>
      )}

      <div className="console-actions console-actions--end config-settings__actions">
        <button type="button" className="button" disabled={either} onClick={() => void test()}>
          <BusyContent busy={testing} busyText="Đang kiểm tra...">
            <PlugZap size={16} aria-hidden="true" /> Kiểm tra kết nối
          </BusyContent>
        </button>
        <button type="button" className="button button--gold" disabled={either} onClick={() => void save()}>
          <BusyContent busy={saving} busyText="Đang lưu...">
            <Save size={16} aria-hidden="true" /> Lưu MSSQL
          </BusyContent>
        </button>
      </div>
    </section>
  );
}

function MssqlInput({
  field,
  value,
  hint,
  disabled,
  onChange,
}: {
  field: MssqlField;
  value: unknown;
  hint: string;
  disabled: boolean;
  onChange(text: string): void;
}) {
  const id = useId();
  return (
    <div className={`console-field${field.wide ? ' console-field--wide' : ''}`}>
      <label className="console-field__label" htmlFor={id}>
        {field.label}
        {hint && <span className="console-field__hint">{hint}</span>}
      </label>
      <input
        id={id}
        className="console-input"
        type={field.type}
        value={inputText(value)}
        placeholder={field.placeholder}
        disabled={disabled}
        autoComplete={field.type === 'password' ? 'new-password' : 'off'}
        onChange={(event) => onChange(event.target.value)}
      />
      {field.key === 'dsn' && (
        <p className="console-field__help">Nếu nhập DSN thì server ưu tiên DSN, bỏ qua Host/Port/User/Password.</p>
      )}
      {disabled && <p className="console-field__help">{WINDOWS_USER_NOTE}</p>}
    </div>
  );
}
