import { KeyRound } from 'lucide-react';
import { useId, useState } from 'react';

import { answerMessage, failureText } from '../../../shared/admin-session/console-request';
import { changeAdminPassword } from '../../shared/console-api/config-settings-api';
import { Spinner } from '../../shared/console-kit/Spinner';
import { useBusy } from '../../shared/console-kit/use-busy';
import { notifyError, notifySuccess } from '../../../shared/toast';
import { passwordFormError, type PasswordForm } from './access-rules';

const EMPTY_FORM: PasswordForm = { current: '', next: '', repeat: '' };

/** The signed-in operator's password change; the stored tokens stay. */
export function PasswordChange() {
  const [form, setForm] = useState<PasswordForm>(EMPTY_FORM);
  const [busy, run] = useBusy();
  const currentId = useId();
  const nextId = useId();
  const repeatId = useId();

  const change = () =>
    run(async () => {
      const stop = passwordFormError(form);
      if (stop) {
        notifyError(stop);
        return;
      }
      try {
        const reply = await changeAdminPassword(form.current, form.next);
        if (reply?.success === false) throw new Error(answerMessage(reply) || 'Đổi mật khẩu thất bại');
        notifySuccess(answerMessage(reply) || 'Đã đổi mật khẩu admin');
        setForm(EMPTY_FORM);
      } catch (failure) {
        notifyError(failureText(failure, 'Đổi mật khẩu thất bại'));
      }
    });

  const input = (id: string, label: string, key: keyof PasswordForm, autoComplete: string) => (
    <div className="console-field">
      <label className="console-field__label" htmlFor={id}>
        {label}
      </label>
      <input
        id={id}
        type="password"
        className="console-input"
        autoComplete={autoComplete}
        value={form[key]}
        onChange={(event) => setForm((held) => ({ ...held, [key]: event.target.value }))}
      />
    </div>
  );

  return (
    <div className="config-settings__password">
      <h3 className="console-card__title">
        <KeyRound size={17} aria-hidden="true" />
        Đổi mật khẩu Admin
      </h3>
      <p className="config-settings__lead">Đổi mật khẩu tài khoản admin đang đăng nhập.</p>
      <div className="config-settings__password-fields">
        {input(currentId, 'Mật khẩu hiện tại', 'current', 'current-password')}
        {input(nextId, 'Mật khẩu mới', 'next', 'new-password')}
        {input(repeatId, 'Nhập lại mật khẩu mới', 'repeat', 'new-password')}
      </div>
      <div className="console-actions console-actions--end config-settings__actions">
        <button type="button" className="button" disabled={busy} onClick={() => void change()}>
          {busy ? <Spinner /> : <KeyRound size={16} aria-hidden="true" />}
          {' Đổi mật khẩu'}
        </button>
      </div>
    </div>
  );
}
