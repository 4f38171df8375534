// Payment endpoints of the portal API, as the top-up page uses them.

import type { ApiAnswer } from './auth-api';
import { loadPlayerApi } from './player-api';

export interface ConversionRow {
  amount?: number | string;
  xu?: number | string;
  knb?: number | string;
  [key: string]: unknown;
}

export interface PaymentBonus {
  enabled?: boolean;
  minAmount?: number | string;
  value?: number | string;
  type?: string;
}

export interface PaymentSettingsRecord {
  cardEnabled?: boolean;
  bankEnabled?: boolean;
  sepayEnabled?: boolean;
  amountOptions?: unknown[];
  conversionTable?: ConversionRow[];
  gameCurrency?: string;
  gameCurrencyLabel?: string;
  bonus?: PaymentBonus;
  [key: string]: unknown;
}

export interface CardType {
  cardKey: string;
  cardName?: string;
  rate?: number | string;
  status?: number | string;
}

export interface BankAccount {
  bankKey: string;
  bankName?: string;
  accountNumber?: string;
  accountHolder?: string;
  status?: number | string;
}

export interface PaymentConfigAnswer extends ApiAnswer {
  payment?: PaymentSettingsRecord;
  cards?: CardType[];
  banks?: BankAccount[];
}

/** A transfer order as create, QR and active-order answers describe it. */
export interface TransferOrder extends ApiAnswer {
  transId?: string;
  /** Unix time in seconds. */
  expireTime?: number;
  amount?: number;
  qrUrl?: string;
  bankInfo?: {
    bankName?: string;
    bankAccount?: string;
    bankHolder?: string;
    bankCode?: string;
    transferContent?: string;
    qrUrl?: string;
  };
  gameAmount?: number;
  bonusAmount?: number;
  gameCurrency?: { label?: string; [key: string]: unknown };
}

export interface Transaction {
  ID?: number | string;
  type?: string;
  status?: string | number;
  amountActual?: number | string;
  amountRequested?: number | string;
  gameAmount?: number | string;
  gameCurrency?: string;
  createdAt?: string | number;
  [key: string]: unknown;
}

export interface HistoryAnswer extends ApiAnswer {
  transactions?: Transaction[];
}

export interface CardSubmission {
  typecard: string;
  seri: string;
  pin: string;
  price: number;
}

/** Every order goes to game server 1. */
const SERVER = 1;

export async function getPaymentConfig(): Promise<PaymentConfigAnswer> {
  const api = await loadPlayerApi();
  return (await api.get<PaymentConfigAnswer>('/payment/config')).data;
}

export async function submitCard(card: CardSubmission): Promise<ApiAnswer> {
  const api = await loadPlayerApi();
  return (await api.post<ApiAnswer>('/payment/card', { ...card, server: SERVER })).data;
}

export async function createBankOrder(price: number, bankKey: string | null): Promise<TransferOrder> {
  const body = bankKey ? { price, server: SERVER, bankKey } : { price, server: SERVER };
  const api = await loadPlayerApi();
  return (await api.post<TransferOrder>('/payment/bank/create', body)).data;
}

export async function createPaymentQR(amount: number): Promise<TransferOrder> {
  const api = await loadPlayerApi();
  return (await api.post<TransferOrder>('/payments/qr', { amount })).data;
}

export async function getActiveBank(): Promise<TransferOrder> {
  const api = await loadPlayerApi();
  return (await api.get<TransferOrder>('/payment/bank/active')).data;
}

export async function cancelBankOrder(transId: string): Promise<ApiAnswer> {
  const api = await loadPlayerApi();
  return (await api.post<ApiAnswer>('/payment/bank/cancel', { transId })).data;
}

export async function getHistory(): Promise<HistoryAnswer> {
  const api = await loadPlayerApi();
  return (await api.get<HistoryAnswer>('/payment/history', { params: { page: 1, limit: 20 } })).data;
}
