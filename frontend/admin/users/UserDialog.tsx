import { Save, X } from 'lucide-react';
import { useEffect, useId, useState, type ReactNode } from 'react';

import { answerMessage, failureText } from '../../shared/admin-session/console-request';
import { createUser, updateUser } from '../shared/console-api/users-api';
import { closeOnPressOutside } from '../shared/console-kit/press-outside';
import { Spinner } from '../shared/console-kit/Spinner';
import { useBusy } from '../shared/console-kit/use-busy';
import { notifyError, notifySuccess } from '../../shared/toast';
import {
  formFromRow,
  NEW_USER_FORM,
  userAccount,
  userBody,
  userFormError,
  type UserForm,
  type UserRow,
} from './user-row';

export type DialogState = { kind: 'closed' } | { kind: 'new' } | { kind: 'edit'; row: UserRow };

/** Shown status choice: "0" when the form reads as the number 0, else "1" (as it is sent). */
const statusChoice = (value: string) => (value.trim() !== '' && Number(value) === 0 ? '0' : '1');

export function UserDialog({
  state,
  onClose,
  onSaved,
}: {
  state: Exclude<DialogState, { kind: 'closed' }>;
  onClose(): void;
  onSaved(): void;
}) {
  const editing = state.kind === 'edit';
  const [form, setForm] = useState<UserForm>(() => (state.kind === 'edit' ? formFromRow(state.row) : { ...NEW_USER_FORM }));
  const [saving, runSave] = useBusy();
  const titleId = useId();

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') onClose();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [onClose]);

  const set = (key: keyof UserForm) => (value: string) => setForm((held) => ({ ...held, [key]: value }));

  const save = () =>
    runSave(async () => {
      const stop = userFormError(form, editing);
      if (stop) {
        notifyError(stop);
        return;
      }
      try {
        if (state.kind === 'edit') {
          const account = form.account || String(userAccount(state.row) ?? '');
          const reply = await updateUser(account, userBody(form, true));
          if (reply?.success === false) throw new Error(answerMessage(reply) || 'Cập nhật thất bại');
          notifySuccess('Cập nhật thành công');
        } else {
          const reply = await createUser(userBody(form, false));
          if (reply?.success === false) throw new Error(answerMessage(reply) || 'Tạo user thất bại');
          notifySuccess('Tạo user thành công');
        }
        onSaved();
      } catch (failure) {
        notifyError(failureText(failure, 'Có lỗi xảy ra'));
      }
    });

  return (
    <div className="users-dialog__backdrop" onMouseDown={closeOnPressOutside(onClose)}>
      <div className="users-dialog console-card" role="dialog" aria-modal="true" aria-labelledby={titleId}>
        <header className="users-dialog__head">
          <h2 id={titleId}>{editing ? 'Sửa User' : 'Thêm User'}</h2>
          <button type="button" className="icon-button" aria-label="Đóng" onClick={onClose}>
            <X size={16} aria-hidden="true" />
          </button>
        </header>
        <form
          className="users-dialog__form"
          onSubmit={(event) => {
            event.preventDefault();
            void save();
          }}
        >
          <FormInput
            label="Tài khoản"
            placeholder="username"
            value={form.account}
            locked={editing}
            onChange={set('account')}
          />
          <FormInput
            label={editing ? 'Mật khẩu mới' : 'Mật khẩu'}
            type="password"
            placeholder={editing ? 'Để trống nếu không đổi' : 'Nhập mật khẩu'}
            note={editing ? 'Nếu nhập mật khẩu mới, hệ thống sẽ cập nhật mật khẩu trong DB game.' : undefined}
            value={form.password}
            onChange={set('password')}
          />
          <FormInput label="Email" placeholder="nguoichoi@tavrin.vn" value={form.email} onChange={set('email')} />
          <FormInput label="Số điện thoại" placeholder="0123456789" value={form.phone} onChange={set('phone')} />
          <div className="users-dialog__pair">
            <FormInput label="nExtPoint1" type="number" placeholder="0" value={form.nExtPoint1} onChange={set('nExtPoint1')} />
            <FormInput label="nExtPoint2" type="number" placeholder="0" value={form.nExtPoint2} onChange={set('nExtPoint2')} />
          </div>
          <Field label="Trạng thái nExtPoint">
            {(id) => (
              <select
                id={id}
                className="console-input"
                value={statusChoice(form.nExtPoint)}
                onChange={(event) => set('nExtPoint')(event.target.value)}
              >
                <option value="1">1 - Tài khoản hoạt động</option>
                <option value="0">0 - Tài khoản bị khóa</option>
              </select>
            )}
          </Field>
          <div className="console-actions console-actions--end">
            <button type="button" className="button" onClick={onClose}>
              Huỷ
            </button>
            <button type="submit" className="button button--gold" disabled={saving}>
              {saving ? <Spinner /> : <Save size={16} aria-hidden="true" />}
              {' Lưu'}
            </button>
          </div>
        </form>
      </div>
    </div>
  );
}

function Field({ label, note, children }: { label: string; note?: string | undefined; children(id: string): ReactNode }) {
  const id = useId();
  return (
    <div className="console-field">
      <label className="console-field__label" htmlFor={id}>
        {label}
      </label>
      {children(id)}
      {note && <p className="console-field__help">{note}</p>}
    </div>
  );
}

function FormInput({
  label,
  value,
  onChange,
  placeholder,
  type = 'text',
  note,
  locked = false,
}: {
  label: string;
  value: string;
  onChange(value: string): void;
  placeholder: string;
  type?: 'text' | 'password' | 'number';
  note?: string | undefined;
  /** Shown but not editable (the account of an edited user). */
  locked?: boolean;
}) {
  return (
    <Field label={label} note={note}>
      {(id) => (
        <input
          id={id}
          type={type}
          className="console-input"
          placeholder={placeholder}
          autoComplete={type === 'password' ? 'new-password' : 'off'}
          value={value}
          disabled={locked}
          onChange={(event) => onChange(event.target.value)}
        />
      )}
    </Field>
  );
}
