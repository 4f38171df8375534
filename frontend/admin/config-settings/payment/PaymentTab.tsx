import { Building2, CreditCard, Hash, KeyRound, Landmark, LayoutTemplate, Save, Wallet } from 'lucide-react';
import { useId, type Dispatch, type ReactNode, type SetStateAction } from 'react';

import { answerMessage, failureText } from '../../../shared/admin-session/console-request';
import { savePaymentSettings } from '../../shared/console-api/payment-settings-api';
import { Spinner } from '../../shared/console-kit/Spinner';
import { Switch } from '../../shared/console-kit/Switch';
import { useBusy } from '../../shared/console-kit/use-busy';
import { notifyError, notifySuccess } from '../../../shared/toast';
import { BonusBox, CurrencyBox } from './CurrencyAndBonus';
import { ConversionTable } from './ConversionTable';
import { PaymentInfoBox } from './PaymentInfoBox';
import {
  fillPaymentRecord,
  paymentConfigComplete,
  paymentSaveBody,
  paymentSwitchOn,
  secretHeld,
  type PaymentRecord,
} from './payment-rules';

interface BankField {
  key: string;
  label: string;
  icon?: ReactNode;
  mono?: boolean;
  placeholder: string;
}

const BANK_FIELDS: readonly BankField[] = [
  {
    key: 'payment_bank_code',
    label: ' Mã ngân hàng VietQR',
    icon: <Landmark size={15} aria-hidden="true" />,
    mono: true,
    placeholder: 'MBBank hoặc 970422',
  },
  {
    key: 'payment_bank_account',
    label: ' Số tài khoản nhận tiền',
    icon: <Hash size={15} aria-hidden="true" />,
    mono: true,
    placeholder: '09876543210123',
  },
  { key: 'payment_bank_name', label: 'Tên ngân hàng hiển thị', placeholder: 'MBBank' },
  { key: 'payment_bank_holder', label: 'Chủ tài khoản', placeholder: 'TEN CHU TAI KHOAN' },
  {
    key: 'payment_bank_template',
    label: ' Template VietQR',
    icon: <LayoutTemplate size={15} aria-hidden="true" />,
    mono: true,
    placeholder: 'compact',
  },
];

const PAYMENT_SWITCHES = [
  { key: 'payment_card_enabled', label: ' Nạp thẻ cào', Icon: CreditCard },
  { key: 'payment_bank_enabled', label: ' Nạp ngân hàng', Icon: Building2 },
] as const;

const text = (value: unknown): string => (value === undefined || value === null ? '' : String(value));

export function PaymentTab({
  record,
  setRecord,
  callbackUrl,
  setCallbackUrl,
}: {
  record: PaymentRecord;
  setRecord: Dispatch<SetStateAction<PaymentRecord>>;
  callbackUrl: string;
  setCallbackUrl: Dispatch<SetStateAction<string>>;
}) {
  const [saving, runSave] = useBusy();
  const secretId = useId();
  const complete = paymentConfigComplete(record);
  const keyHeld = secretHeld(record.payment_callback_secret_set);

  const set = (key: string, value: unknown) => setRecord((held) => ({ ...held, [key]: value }));

  const save = () =>
    runSave(async () => {
      try {
        const reply = await savePaymentSettings(paymentSaveBody(record));
        if (reply?.success === false) throw new Error(answerMessage(reply) || 'Lưu cấu hình nạp thẻ thất bại');
        setRecord(fillPaymentRecord(reply?.settings));
        setCallbackUrl((previous) => (typeof reply?.callbackUrl === 'string' ? reply.callbackUrl : previous));
        notifySuccess(answerMessage(reply) || 'Đã lưu cấu hình nạp thẻ');
      } catch (failure) {
        notifyError(failureText(failure, 'Lưu cấu hình nạp thẻ thất bại'));
      }
    });

  return (
    <section className="console-card" aria-labelledby="payment-title">
      <div className="config-payment__head">
        <div>
          <h2 className="console-card__title" id="payment-title">
            <Wallet size={18} aria-hidden="true" />
            Cấu hình nạp thẻ
          </h2>
          <p className="config-settings__lead">
            Thiết lập VietQR, loại tiền game, bảng quy đổi và API key SePay để tự động cộng số dư khi nhận chuyển
            khoản.
          </p>
        </div>
        <span className={`config-badge ${complete ? 'config-badge--ok' : 'config-badge--warn'}`}>
          {complete ? 'Đã đủ cấu hình' : 'Chưa đủ cấu hình'}
        </span>
      </div>

      <div className="config-settings__switches">
        {PAYMENT_SWITCHES.map(({ key, label, Icon }) => (
          <span className="config-payment__switch" key={key}>
            <Icon size={15} aria-hidden="true" />
            <Switch label={label} checked={paymentSwitchOn(record[key])} onChange={(on) => set(key, on)} text={label} />
          </span>
        ))}
      </div>

      <div className="console-fields">
        {BANK_FIELDS.map((field) => (
          <BankInput key={field.key} field={field} value={text(record[field.key])} onChange={(v) => set(field.key, v)} />
        ))}
        <div className="console-field">
          <label className="console-field__label" htmlFor={secretId}>
            <KeyRound size={15} aria-hidden="true" />
            {' SePay API key'}
            {keyHeld && <span className="config-badge config-badge--ok config-badge--small">Đã lưu</span>}
          </label>
          <input
            id={secretId}
            type="password"
            className="console-input console-input--mono"
            autoComplete="new-password"
            value={text(record.payment_callback_secret)}
            placeholder={keyHeld ? 'Để trống để giữ API key hiện tại' : 'API key nhận từ SePay'}
            onChange={(event) => set('payment_callback_secret', event.target.value)}
          />
        </div>
      </div>

      <CurrencyBox record={record} setRecord={setRecord} />
      <ConversionTable record={record} setRecord={setRecord} />
      <BonusBox record={record} setRecord={setRecord} />

      <label className="check config-payment__clear">
        <input
          type="checkbox"
          checked={record.clear_payment_callback_secret === true}
          onChange={(event) => set('clear_payment_callback_secret', event.target.checked)}
        />
        Xóa API key SePay đã lưu
      </label>

      <PaymentInfoBox record={record} callbackUrl={callbackUrl} />

      <div className="console-actions console-actions--end config-settings__actions">
        <button type="button" className="button button--gold" disabled={saving} onClick={() => void save()}>
          {saving ? <Spinner /> : <Save size={16} aria-hidden="true" />}
          {' Lưu cấu hình nạp thẻ'}
        </button>
      </div>
    </section>
  );
}

function BankInput({ field, value, onChange }: { field: BankField; value: string; onChange(value: string): void }) {
  const id = useId();
  return (
    <div className="console-field">
      <label className="console-field__label" htmlFor={id}>
        {field.icon}
        {field.label}
      </label>
      <input
        id={id}
        className={`console-input${field.mono ? ' console-input--mono' : ''}`}
        value={value}
        placeholder={field.placeholder}
        autoComplete="off"
        spellCheck={false}
        onChange={(event) => onChange(event.target.value)}
      />
    </div>
  );
}
