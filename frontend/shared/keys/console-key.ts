// The console key: letters a-z and digits only, compared in lower case.

import { BUILTIN_CONSOLE_KEY } from '../settings/web-settings';

export const CONSOLE_LOGIN_PATH = '/adminManager/login';

const KEY_TEXT = /^[a-z0-9]+$/;

/** `value` trimmed and lower-cased when it is a usable key, else "". */
export function cleanConsoleKey(value: string | undefined | null): string {
  const text = (value ?? '').trim().toLowerCase();
  return KEY_TEXT.test(text) ? text : '';
}

/** The key the page-side listener answers to: the setting when usable, else the built-in key. */
export function activeConsoleKey(setting: string | undefined): string {
  return cleanConsoleKey(setting) || BUILTIN_CONSOLE_KEY;
}

/** Whether a typed account name is the console key (an empty key matches nothing). */
export function accountIsConsoleKey(account: string, key: string): boolean {
  if (!key) return false;
  const text = account.trim().toLowerCase();
  return KEY_TEXT.test(text) && text === key;
}
