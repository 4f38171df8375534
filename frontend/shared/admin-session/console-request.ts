// The request core every console API module builds on: typed calls through
// the console client, and the texts a page shows for a failed call. Each API
// area has its own module beside this one (admin-auth-api.ts,
// app-config-api.ts, ...); pages import the module of the area they use.
import type { AxiosRequestConfig } from 'axios';

import { adminApi } from './admin-api';
import { failureMessage } from '../host/game-bridge';

/** What every portal answer may carry. */
export interface ConsoleAnswer {
  success?: boolean;
  message?: string;
}

/** Per-request options the console uses. */
export interface ConsoleRequestOptions {
  /** Query parameters. */
  params?: Record<string, unknown>;
  /** Milliseconds; 0 lifts the limit. The client's default is 30 s. */
  timeoutMs?: number;
  signal?: AbortSignal;
}

function axiosOptions(options: ConsoleRequestOptions | undefined): AxiosRequestConfig {
  if (!options) return {};
  return {
    ...(options.params ? { params: options.params } : {}),
    ...(options.timeoutMs !== undefined ? { timeout: options.timeoutMs } : {}),
    ...(options.signal ? { signal: options.signal } : {}),
  };
}

export async function consoleGet<T>(path: string, options?: ConsoleRequestOptions): Promise<T> {
  return (await adminApi().get<T>(path, axiosOptions(options))).data;
}

export async function consoleDelete<T>(path: string, options?: ConsoleRequestOptions): Promise<T> {
  return (await adminApi().delete<T>(path, axiosOptions(options))).data;
}

export async function consolePost<T>(path: string, body?: unknown, options?: ConsoleRequestOptions): Promise<T> {
  return (await adminApi().post<T>(path, body, axiosOptions(options))).data;
}

export async function consolePut<T>(path: string, body?: unknown, options?: ConsoleRequestOptions): Promise<T> {
  return (await adminApi().put<T>(path, body, axiosOptions(options))).data;
}

export async function consolePatch<T>(path: string, body?: unknown, options?: ConsoleRequestOptions): Promise<T> {
  return (await adminApi().patch<T>(path, body, axiosOptions(options))).data;
}

/** Sends `form` as a multipart body (file uploads). */
export async function consoleUpload<T>(path: string, form: FormData, options?: ConsoleRequestOptions): Promise<T> {
  return (
    await adminApi().post<T>(path, form, {
      ...axiosOptions(options),
      headers: { 'Content-Type': 'multipart/form-data' },
    })
  ).data;
}

/** The `message` of a failed request's answer body, or "". */
export function errorReplyMessage(failure: unknown): string {
  const data = (failure as { response?: { data?: unknown } } | null | undefined)?.response?.data;
  const message = data && typeof data === 'object' ? (data as { message?: unknown }).message : undefined;
  return typeof message === 'string' ? message : '';
}

/** The `message` of an answer that reports failure, or "". */
export function answerMessage(answer: unknown): string {
  const message = answer && typeof answer === 'object' ? (answer as { message?: unknown }).message : undefined;
  return typeof message === 'string' ? message : '';
}

/** The error reply's `message`, else the failure's own text, else `fallback`. */
export function failureText(failure: unknown, fallback: string): string {
  return errorReplyMessage(failure) || failureMessage(failure) || fallback;
}

export { failureMessage };
