// Writing and reading update.ini on the operator's machine: the local
// endpoint first (its failure is not shown), then the shell's bound object or
// the bridge, each call raced against 5000 ms. A success moves the console to
// the API base the file names.
import { resetAdminApi } from '../../shared/admin-session/admin-api';
import { storedAdminToken } from '../../shared/admin-session/admin-storage';
import { setApiBaseUrl } from '../../shared/api/base-url';
import { failureMessage } from '../../shared/admin-session/console-request';
import {
  UPDATE_INI_LIMIT_MS,
  findUpdateIniTools,
  readUpdateIniLocally,
  waitForLocalTools,
  withTimeLimit,
  writeUpdateIniLocally,
  type LocalToolSide,
  type UpdateIniTools,
} from '../shared/console-api/local-tools';
import type { HostAnswer } from '../../shared/host/bridge-types';

/** What the status box under the two buttons shows. */
export interface ToolStatus {
  ok: boolean;
  pending: boolean;
  message: string;
  path?: string;
  encrypted?: string;
  apiBaseUrl?: string;
}

export interface Notice {
  kind: 'success' | 'error';
  text: string;
}

export interface ToolOutcome {
  status: ToolStatus;
  notice: Notice;
}

interface UpdateIniAction {
  pendingText: string;
  local(url: string): Promise<HostAnswer>;
  bridge(tools: UpdateIniTools, url: string, token: string): Promise<HostAnswer>;
  missingText: string;
  noAnswerText: Record<LocalToolSide, string>;
  failedText: string;
  successText(result: HostAnswer, url: string): string;
}

const text = (value: unknown) => (typeof value === 'string' ? value : '');

export const WRITE_UPDATE_INI: UpdateIniAction = {
  pendingText: 'Đang tạo update.ini, vui lòng chờ...',
  local: (url) => writeUpdateIniLocally(url),
  bridge: (tools, url, token) => tools.write(url, token),
  missingText:
    'Không tìm thấy cơ chế ghi file local. Hãy mở trang admin trong Tavrin client, không mở bằng trình duyệt ngoài.',
  noAnswerText: {
    host: 'Host bridge không phản hồi khi tạo update.ini',
    client: 'Client bridge không phản hồi khi tạo update.ini',
  },
  failedText: 'Không tạo được update.ini',
  successText: (result) => `Đã tạo và kiểm tra update.ini: ${text(result.path)}`,
};

export const READ_UPDATE_INI: UpdateIniAction = {
  pendingText: 'Đang đọc và giải mã update.ini, vui lòng chờ...',
  local: () => readUpdateIniLocally(),
  bridge: (tools, _url, token) => tools.read(token),
  missingText:
    'Không tìm thấy cơ chế đọc file local. Hãy mở trang admin trong Tavrin client, không mở bằng trình duyệt ngoài.',
  noAnswerText: {
    host: 'Host bridge không phản hồi khi giải mã update.ini',
    client: 'Client bridge không phản hồi khi giải mã update.ini',
  },
  failedText: 'Không giải mã được update.ini',
  successText: (result) => `Đã giải mã update.ini: ${text(result.apiBaseUrl)}`,
};

/** The status shown while an action runs. */
export function pendingStatus(action: UpdateIniAction, url: string): ToolStatus {
  return { ok: false, pending: true, message: action.pendingText, ...(url ? { apiBaseUrl: url } : {}) };
}

function statusOf(result: HostAnswer): ToolStatus {
  const status: ToolStatus = { ok: result.ok === true, pending: false, message: text(result.message) };
  for (const key of ['path', 'encrypted', 'apiBaseUrl'] as const) {
    if (typeof result[key] === 'string') status[key] = result[key];
  }
  return status;
}

async function obtainResult(action: UpdateIniAction, url: string): Promise<HostAnswer> {
  try {
    return await action.local(url);
  } catch {
    // No launcher behind this origin (or it did not answer): try the bridges.
  }
  const found = await waitForLocalTools(findUpdateIniTools);
  if (!found) throw new Error(action.missingText);
  return withTimeLimit(action.bridge(found.tools, url, storedAdminToken()), UPDATE_INI_LIMIT_MS, action.noAnswerText[found.side]);
}

/**
 * Runs a write (`url` is the trimmed field) or a read (`url` is ""), and
 * answers the status and notice to show.
 */
export async function runUpdateIniAction(action: UpdateIniAction, url: string): Promise<ToolOutcome> {
  try {
    const result = await obtainResult(action, url);
    const status = statusOf(result);
    if (!status.ok) return { status, notice: { kind: 'error', text: status.message || action.failedText } };
    setApiBaseUrl(text(result.apiBaseUrl) || url);
    resetAdminApi();
    return { status, notice: { kind: 'success', text: action.successText(result, url) } };
  } catch (failure) {
    const message = failureMessage(failure) || action.failedText;
    return { status: { ok: false, pending: false, message }, notice: { kind: 'error', text: message } };
  }
}
