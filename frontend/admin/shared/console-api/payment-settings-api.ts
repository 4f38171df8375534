// Portal endpoints of the payment settings tab.
import { consoleGet, consolePut, type ConsoleAnswer } from '../../../shared/admin-session/console-request';

export interface PaymentSettingsAnswer extends ConsoleAnswer {
  settings?: Record<string, unknown>;
  callbackUrl?: string;
}

export const getPaymentSettings = () => consoleGet<PaymentSettingsAnswer>('/admin/payment-settings');

export const savePaymentSettings = (body: object) => consolePut<PaymentSettingsAnswer>('/admin/payment-settings', body);
