import { FileCode2, Gamepad2, Save, Settings } from 'lucide-react';
import { useId, type Dispatch, type SetStateAction } from 'react';

import { answerMessage, errorReplyMessage, failureText } from '../../../shared/admin-session/console-request';
import { putAppConfig } from '../../shared/console-api/app-config-api';
import { saveAdvancedSettings } from '../../shared/console-api/config-settings-api';
import { Spinner } from '../../shared/console-kit/Spinner';
import { Switch } from '../../shared/console-kit/Switch';
import { useBusy } from '../../shared/console-kit/use-busy';
import { notifyError, notifySuccess } from '../../../shared/toast';
import { rootLaunchOn, rootLaunchSave, type TextRecord } from '../admin-tab/access-rules';
import { advancedControlOf, jsonText, parsedOrKept, type AdvancedRecord } from './advanced-record';

export function AdvancedTab({
  app,
  setApp,
  advanced,
  setAdvanced,
}: {
  app: TextRecord;
  setApp: Dispatch<SetStateAction<TextRecord>>;
  advanced: AdvancedRecord;
  setAdvanced: Dispatch<SetStateAction<AdvancedRecord>>;
}) {
  return (
    <section className="console-card">
      <RootLaunchCard app={app} setApp={setApp} />
      <AdvancedRecordEditor record={advanced} setRecord={setAdvanced} />
    </section>
  );
}

function RootLaunchCard({ app, setApp }: { app: TextRecord; setApp: Dispatch<SetStateAction<TextRecord>> }) {
  const [saving, runSave] = useBusy();
  const nameId = useId();
  const on = rootLaunchOn(app.gameClientRootLaunchEnabled);
  const name = app.gameClientRootLaunchFileName ?? '';

  const save = () =>
    runSave(async () => {
      const checked = rootLaunchSave(app);
      if (!checked.ok) {
        notifyError(checked.error);
        return;
      }
      try {
        const reply = await putAppConfig(checked.values);
        if (reply?.success === false) throw new Error(answerMessage(reply) || 'Lưu cấu hình chạy game thất bại');
        setApp((held) => ({ ...held, ...checked.values }));
        notifySuccess('Đã lưu cấu hình chạy game nâng cao');
      } catch (failure) {
        notifyError(failureText(failure, 'Lưu cấu hình chạy game thất bại'));
      }
    });

  return (
    <div className="config-inner-card" aria-labelledby="root-launch-title">
      <h2 className="console-card__title" id="root-launch-title">
        <Gamepad2 size={18} aria-hidden="true" />
        Cấu hình chạy game nâng cao
      </h2>
      <p className="config-settings__lead">
        Khi bật, nút Vào Game sẽ chạy file nằm cạnh client thay vì dùng Tên file Game trong Cấu hình App.
      </p>
      <div className="console-fields">
        <div className="console-field">
          <span className="console-field__label">
            <Gamepad2 size={15} aria-hidden="true" />
            {' Khởi chạy file cạnh client'}
          </span>
          <Switch
            label="Khởi chạy file cạnh client"
            checked={on}
            onChange={(next) => setApp((held) => ({ ...held, gameClientRootLaunchEnabled: next ? 'true' : 'false' }))}
            text={on ? 'Đang bật chế độ chạy file cạnh client' : 'Đang tắt chế độ chạy file cạnh client'}
          />
          <p className="console-field__help">
            Bật khi muốn gom trải nghiệm vào client chính, ví dụ client ở D:\tavrin thì app sẽ chạy D:\tavrin\tên-file.
          </p>
        </div>
        <div className="console-field">
          <label className="console-field__label" htmlFor={nameId}>
            <FileCode2 size={15} aria-hidden="true" />
            {' Tên file sẽ chạy'}
            {name === '' && <span className="console-field__hint">(trống - mặc định: game)</span>}
          </label>
          <input
            id={nameId}
            className="console-input console-input--mono"
            value={name}
            placeholder="game"
            autoComplete="off"
            spellCheck={false}
            onChange={(event) => setApp((held) => ({ ...held, gameClientRootLaunchFileName: event.target.value }))}
          />
          <p className="console-field__help">Chỉ nhập tên file, không nhập đường dẫn. Ví dụ: game hoặc games.</p>
        </div>
      </div>
      <div className="console-actions console-actions--end config-settings__actions">
        <button type="button" className="button button--gold" disabled={saving} onClick={() => void save()}>
          {saving ? <Spinner /> : <Save size={16} aria-hidden="true" />}
          {' Lưu cấu hình chạy game'}
        </button>
      </div>
    </div>
  );
}

function AdvancedRecordEditor({
  record,
  setRecord,
}: {
  record: AdvancedRecord;
  setRecord: Dispatch<SetStateAction<AdvancedRecord>>;
}) {
  const [saving, runSave] = useBusy();
  const keys = Object.keys(record);

  const save = () =>
    runSave(async () => {
      try {
        await saveAdvancedSettings(record);
        notifySuccess('Đã lưu cấu hình nâng cao');
      } catch (failure) {
        notifyError(errorReplyMessage(failure) || 'Có lỗi khi lưu cấu hình');
      }
    });

  return (
    <div className="config-advanced">
      <h2 className="console-card__title">
        <Settings size={18} aria-hidden="true" />
        Cấu hình nâng cao
      </h2>
      <p className="config-settings__lead">Các key nội bộ khác của server. Nếu trống thì không cần cấu hình thêm.</p>
      {keys.length === 0 ? (
        <p className="config-settings__empty">Chưa có cấu hình nâng cao nào.</p>
      ) : (
        <div className="console-fields">
          {keys.map((key) => (
            <AdvancedControl
              key={key}
              name={key}
              value={record[key]}
              onChange={(value) => setRecord((held) => ({ ...held, [key]: value }))}
            />
          ))}
        </div>
      )}
      <div className="console-actions console-actions--end config-settings__actions">
        <button type="button" className="button button--gold" disabled={saving} onClick={() => void save()}>
          {saving ? <Spinner /> : <Save size={16} aria-hidden="true" />}
          {' Lưu cấu hình nâng cao'}
        </button>
      </div>
    </div>
  );
}

function AdvancedControl({ name, value, onChange }: { name: string; value: unknown; onChange(value: unknown): void }) {
  const id = useId();
  const control = advancedControlOf(value);
  return (
    <div className={`console-field${control === 'json' ? ' console-field--wide' : ''}`}>
      <label className="console-field__label config-advanced__key" htmlFor={id}>
        {name}
      </label>
      {control === 'json' && (
        <textarea
          id={id}
          className="console-input console-input--mono"
          rows={Math.min(12, jsonText(value).split('\n').length + 1)}
          spellCheck={false}
          value={jsonText(value)}
          onChange={(event) => {
            // An edit that does not parse is dropped; the text stays as it was.
            const edit = parsedOrKept(event.target.value, value);
            if (edit.accepted) onChange(edit.value);
          }}
        />
      )}
      {control === 'boolean' && (
        <select
          id={id}
          className="console-input"
          value={value === true ? 'true' : 'false'}
          onChange={(event) => onChange(event.target.value === 'true')}
        >
          <option value="true">true</option>
          <option value="false">false</option>
        </select>
      )}
      {control === 'text' && (
        <input
          id={id}
          className="console-input console-input--mono"
          value={String(value ?? '')}
          onChange={(event) => onChange(event.target.value)}
        />
      )}
    </div>
  );
}
