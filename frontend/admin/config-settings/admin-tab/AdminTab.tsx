import { AlertTriangle, FileCode2, KeyRound, Save, Shield } from 'lucide-react';
import { useId, type Dispatch, type SetStateAction } from 'react';

import { answerMessage, failureText } from '../../../shared/admin-session/console-request';
import { putAppConfig } from '../../shared/console-api/app-config-api';
import { saveWebSetting } from '../../shared/console-api/config-settings-api';
import { Spinner } from '../../shared/console-kit/Spinner';
import { Switch } from '../../shared/console-kit/Switch';
import { useBusy } from '../../shared/console-kit/use-busy';
import { notifyError, notifySuccess } from '../../../shared/toast';
import {
  adminAccessSave,
  filterSecureKey,
  registrationOn,
  showAdminLinkOn,
  type TextRecord,
} from './access-rules';
import { PasswordChange } from './PasswordChange';

/** Fails with `fallback` (or the reply's own message) unless the reply reports success or says nothing. */
function expectDone(reply: unknown, fallback: string) {
  if (reply && typeof reply === 'object' && (reply as { success?: unknown }).success === false) {
    throw new Error(answerMessage(reply) || fallback);
  }
}

export function AdminTab({
  web,
  setWeb,
  app,
  setApp,
}: {
  web: TextRecord;
  setWeb: Dispatch<SetStateAction<TextRecord>>;
  app: TextRecord;
  setApp: Dispatch<SetStateAction<TextRecord>>;
}) {
  const [saving, runSave] = useBusy();
  const keyId = useId();
  const fileId = useId();

  const showOn = showAdminLinkOn(web.show_admin_login_url);
  const registrationIsOn = registrationOn(web.registration_enabled);

  const save = () =>
    runSave(async () => {
      const checked = adminAccessSave({ ...web, clientSelfUpdateFileName: app.clientSelfUpdateFileName });
      if (!checked.ok) {
        notifyError(checked.error);
        return;
      }
      const { show, registration, key, fileName } = checked.values;
      try {
        // One setting per request, in turn; a failure leaves the earlier ones saved.
        for (const [settingKey, value] of [
          ['show_admin_login_url', show],
          ['registration_enabled', registration],
          ['admin_secure_key', key],
        ] as const) {
          expectDone(await saveWebSetting(settingKey, value), 'Lưu cấu hình Admin thất bại');
        }
        expectDone(
          await putAppConfig({ clientSelfUpdateFileName: fileName }),
          'Lưu file client tự update thất bại',
        );
        setWeb((held) => ({ ...held, show_admin_login_url: show, registration_enabled: registration, admin_secure_key: key }));
        setApp((held) => ({ ...held, clientSelfUpdateFileName: fileName }));
        notifySuccess('Đã lưu cấu hình Admin');
      } catch (failure) {
        notifyError(failureText(failure, 'Lưu cấu hình Admin thất bại'));
      }
    });

  return (
    <section className="console-card" aria-labelledby="admin-access-title">
      <h2 className="console-card__title" id="admin-access-title">
        <Shield size={18} aria-hidden="true" />
        Cấu hình đăng nhập Admin
      </h2>
      <p className="config-settings__lead">
        Ẩn/hiện link đăng nhập admin ở form login và đặt Secure Key để mở trang admin khi link bị ẩn.
      </p>

      <div className="config-settings__stack">
        <Switch
          label="Link đăng nhập Admin"
          checked={showOn}
          onChange={(on) => setWeb((held) => ({ ...held, show_admin_login_url: on ? 'true' : 'false' }))}
          text={showOn ? 'Đang hiện link đăng nhập Admin' : 'Đang ẩn link đăng nhập Admin'}
        />
        <Switch
          label="Đăng ký tài khoản"
          checked={registrationIsOn}
          onChange={(on) => setWeb((held) => ({ ...held, registration_enabled: on ? 'true' : 'false' }))}
          text={registrationIsOn ? 'Đang cho phép đăng ký tài khoản' : 'Đang tắt đăng ký tài khoản'}
        />
        {!registrationIsOn && (
          <div className="console-box config-box--amber" role="note">
            <AlertTriangle size={18} aria-hidden="true" />
            <p>Khi tắt, client sẽ ẩn đăng ký và server chặn luôn API /auth/register.</p>
          </div>
        )}
      </div>

      <div className="console-fields">
        <div className="console-field">
          <label className="console-field__label" htmlFor={keyId}>
            <KeyRound size={15} aria-hidden="true" />
            {' Secure Key'}
          </label>
          <input
            id={keyId}
            className="console-input console-input--mono"
            value={web.admin_secure_key ?? ''}
            placeholder="pavlek3"
            autoComplete="off"
            spellCheck={false}
            onChange={(event) =>
              setWeb((held) => ({ ...held, admin_secure_key: filterSecureKey(event.target.value) }))
            }
          />
          <p className="console-field__help">Chỉ dùng a-z và 0-9, không phân biệt hoa thường khi nhập trong app.</p>
        </div>
        <div className="console-field">
          <label className="console-field__label" htmlFor={fileId}>
            <FileCode2 size={15} aria-hidden="true" />
            {' File client tự update'}
          </label>
          <input
            id={fileId}
            className="console-input console-input--mono"
            value={app.clientSelfUpdateFileName ?? ''}
            placeholder="Tavrin.exe"
            autoComplete="off"
            spellCheck={false}
            onChange={(event) => setApp((held) => ({ ...held, clientSelfUpdateFileName: event.target.value }))}
          />
          <p className="console-field__help">
            Tên file exe đặt cạnh servercore.exe để client tự kiểm tra hash và cập nhật chính nó.
          </p>
        </div>
      </div>

      <div className="console-actions console-actions--end config-settings__actions">
        <button type="button" className="button button--gold" disabled={saving} onClick={() => void save()}>
          {saving ? <Spinner /> : <Save size={16} aria-hidden="true" />}
          {' Lưu cấu hình Admin'}
        </button>
      </div>

      <hr className="config-settings__divider" />
      <PasswordChange />
    </section>
  );
}
