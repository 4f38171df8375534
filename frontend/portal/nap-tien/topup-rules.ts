// Pure rules of the top-up page: amounts, previews, what is offered, the
// transfer order's countdown and QR address, and the history's labels.

import type {
  BankAccount,
  CardType,
  PaymentSettingsRecord,
  Transaction,
  TransferOrder,
} from '../../shared/api/payments-api';

export const MIN_AMOUNT = 10_000;
export const START_AMOUNT = 50_000;

export const CARD_PRESETS: readonly number[] = Object.freeze([
  10_000, 20_000, 30_000, 50_000, 100_000, 200_000, 300_000, 500_000, 1_000_000,
]);

const BANK_FALLBACK_PRESETS: readonly number[] = Object.freeze(CARD_PRESETS.filter((amount) => amount <= 500_000));

const toNumber = (value: unknown): number => (typeof value === 'number' ? value : Number(value));

/**
 * The amount both panels act on: the custom field, when not empty, read as a
 * base-10 integer; else the chosen preset. Anything not finite counts as 0.
 */
export function amountInForce(custom: string, preset: number): number {
  const value = custom !== '' ? Number.parseInt(custom, 10) : preset;
  return Number.isFinite(value) ? value : 0;
}

/** What the player receives for a card: floor(amount × rate / 100), rate 100 when missing. */
export function receivedAmount(amount: number, rate: unknown): number {
  return Math.floor((amount * cardRate(rate)) / 100);
}

/** A card type's rate in percent; 100 when missing or not a number. */
export function cardRate(rate: unknown): number {
  if (rate === undefined || rate === null || rate === '') return 100;
  const n = toNumber(rate);
  return Number.isFinite(n) ? n : 100;
}

/** Only card types and accounts whose status, as a number, is 0 are offered. */
export function offered<T extends { status?: unknown }>(list: readonly T[] | undefined | null): T[] {
  return Array.isArray(list) ? list.filter((entry) => entry && toNumber(entry.status) === 0) : [];
}

/** The key that stays selected: the current one when still offered, else the first, else null. */
export function keepSelected(keys: readonly string[], current: string | null): string | null {
  if (current !== null && keys.includes(current)) return current;
  return keys[0] ?? null;
}

export const cardKeys = (cards: readonly CardType[]) => cards.map((card) => String(card.cardKey));
export const bankKeys = (banks: readonly BankAccount[]) => banks.map((bank) => String(bank.bankKey));

/** The bank presets: the configured amounts that are finite and at least 10000, else the card presets up to 500000. */
export function bankPresets(amountOptions: unknown): number[] {
  const configured = Array.isArray(amountOptions)
    ? amountOptions.map(toNumber).filter((amount) => Number.isFinite(amount) && amount >= MIN_AMOUNT)
    : [];
  return configured.length > 0 ? configured : [...BANK_FALLBACK_PRESETS];
}

/** The bank panel's configuration: SePay off and bank on unless the server's record says otherwise. */
export function bankSettings(payment: PaymentSettingsRecord | undefined): PaymentSettingsRecord {
  return { sepayEnabled: false, bankEnabled: true, ...(payment ?? {}) };
}

/** The conversion table column of the configured game currency. */
export function currencyColumn(gameCurrency: unknown): 'knb' | 'xu' {
  return typeof gameCurrency === 'string' && gameCurrency.toLowerCase() === 'knb' ? 'knb' : 'xu';
}

/** The currency name shown: the configured label, else "KNB" or "Xu" after the column. */
export function currencyLabel(payment: PaymentSettingsRecord | undefined): string {
  const label = payment?.gameCurrencyLabel;
  if (typeof label === 'string' && label !== '') return label;
  return currencyColumn(payment?.gameCurrency) === 'knb' ? 'KNB' : 'Xu';
}

export interface ConversionPreview {
  base: number;
  bonus: number;
  total: number;
}

const numberOr0 = (value: unknown) => {
  const n = toNumber(value);
  return Number.isFinite(n) ? n : 0;
};

/**
 * The in-game amount for `amount`: the conversion row of exactly that amount
 * (none: no preview), in the configured currency's column, plus the bonus.
 */
export function conversionPreview(amount: number, payment: PaymentSettingsRecord | undefined): ConversionPreview | null {
  const table = Array.isArray(payment?.conversionTable) ? payment.conversionTable : [];
  const row = table.find((entry) => entry && toNumber(entry.amount) === amount);
  if (!row) return null;
  const base = numberOr0(row[currencyColumn(payment?.gameCurrency)]);
  const rule = payment?.bonus;
  let bonus = 0;
  if (rule?.enabled === true && base > 0 && amount >= numberOr0(rule.minAmount)) {
    bonus = rule.type === 'fixed' ? numberOr0(rule.value) : Math.floor((base * numberOr0(rule.value)) / 100);
  }
  return { base, bonus, total: base + bonus };
}

/** Seconds left on an order: max(0, expireTime − now in whole seconds). */
export function remainingSeconds(expireTime: unknown, nowMs: number): number {
  return Math.max(0, numberOr0(expireTime) - Math.floor(nowMs / 1000));
}

/** Whether an order restored from the server is still worth showing. */
export function isLiveOrder(order: TransferOrder | null | undefined, nowMs: number): boolean {
  return Boolean(order?.success === true && order.transId && remainingSeconds(order.expireTime, nowMs) > 0);
}

export type Tone = 'green' | 'amber' | 'orange' | 'red';

/** The countdown chip's colour: green above 60 s, amber above 30 s, red (pulsing) otherwise. */
export function countdownTone(seconds: number): Tone {
  if (seconds > 60) return 'green';
  if (seconds > 30) return 'amber';
  return 'red';
}

const VIETQR_IMAGE_HOST = 'https://img.vietqr.io/image';

/**
 * The order's QR image: its own address, else the bank info's, else a VietQR
 * image built from bank code, account and transfer content; "" when none.
 */
export function qrAddress(order: TransferOrder): string {
  if (order.qrUrl) return order.qrUrl;
  const info = order.bankInfo ?? {};
  if (info.qrUrl) return info.qrUrl;
  if (info.bankCode && info.bankAccount && info.transferContent) {
    return `${VIETQR_IMAGE_HOST}/${info.bankCode}/${info.bankAccount}/${String(order.amount ?? '')}/${info.transferContent}/qr_only.jpg`;
  }
  return '';
}

/** The order's currency label: its own, else the configured one, else "Xu". */
export function orderCurrencyLabel(order: TransferOrder, configured: string | undefined): string {
  return order.gameCurrency?.label || configured || 'Xu';
}

export interface HistoryRow {
  amount: number;
  gameAmount: number;
  /** What reached the game account: the in-game amount of a successful top-up, else 0. */
  credited: number;
  currency: 'KNB' | 'Xu';
  kind: 'card' | 'bank' | 'other';
  typeLabel: string;
  statusLabel: string;
  tone: Tone;
}

const STATUS: Readonly<Record<string, { label: string; tone: Tone }>> = {
  '1': { label: 'Thành công', tone: 'green' },
  success: { label: 'Thành công', tone: 'green' },
  '0': { label: 'Chờ duyệt', tone: 'amber' },
  pending: { label: 'Chờ duyệt', tone: 'amber' },
  '3': { label: 'Sai mệnh giá', tone: 'orange' },
};

/** One history row as shown: amounts, currency, type and status labels. */
export function historyRow(transaction: Transaction): HistoryRow {
  const amount = numberOr0(transaction.amountActual || transaction.amountRequested || 0);
  const type = String(transaction.type ?? '');
  const kind = type === 'card' || type === 'bank' ? type : 'other';
  const status = STATUS[String(transaction.status ?? '')] ?? { label: 'Thất bại', tone: 'red' as const };
  const gameAmount = numberOr0(transaction.gameAmount);
  return {
    amount,
    gameAmount,
    // The server sends the order's in-game amount whatever became of it.
    credited: status.tone === 'green' ? gameAmount : 0,
    currency: String(transaction.gameCurrency ?? '').toLowerCase() === 'knb' ? 'KNB' : 'Xu',
    kind,
    typeLabel: kind === 'card' ? 'Thẻ cào' : kind === 'bank' ? 'Ngân hàng' : type,
    statusLabel: status.label,
    tone: status.tone,
  };
}

/** A card field's text after filtering: digits only, at most `max` of them. */
export function digitsOnly(text: string, max: number): string {
  return text.replace(/\D+/g, '').slice(0, max);
}

export const SERIAL_MAX = 15;
export const PIN_MAX = 14;
export const CARD_FIELD_MIN = 5;
