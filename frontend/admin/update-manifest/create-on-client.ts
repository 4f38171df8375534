// list.pak made on the operator's machine: the local endpoint first, then
// the shell's bound object or the bridge. Only the second failure is shown.
import { failureMessage } from '../../shared/admin-session/console-request';
import { createManifestLocally, findManifestTool, waitForLocalTools } from '../shared/console-api/local-tools';
import type { ManifestPaths, ManifestResult } from '../shared/console-api/update-manifest-api';
import type { HostAnswer } from '../../shared/host/bridge-types';

export const NO_CLIENT_TOOL =
  'Không tìm thấy cơ chế tạo list.pak trên client. Hãy mở trang admin trong Tavrin client, không mở bằng trình duyệt ngoài.';
const FAILED = 'Tạo list.pak trên client thất bại';

export type ClientOutcome =
  | { ok: true; result: ManifestResult; notice: string }
  | { ok: false; notice: string };

async function obtainAnswer(paths: ManifestPaths): Promise<HostAnswer> {
  try {
    return await createManifestLocally(paths.sourceDir, paths.outputFile);
  } catch {
    // No launcher behind this origin: try the bridges.
  }
  const found = await waitForLocalTools(findManifestTool);
  if (!found) throw new Error(NO_CLIENT_TOOL);
  return found.tools.create(paths.sourceDir, paths.outputFile);
}

export async function createOnClient(paths: ManifestPaths): Promise<ClientOutcome> {
  try {
    const answer = await obtainAnswer(paths);
    const message = typeof answer?.message === 'string' ? answer.message : '';
    if (answer?.success === true || answer?.ok === true) {
      return {
        ok: true,
        result: { ...(answer as ManifestResult), success: true, client: true },
        notice: message || 'Đã tạo list.pak trên client',
      };
    }
    return { ok: false, notice: message || FAILED };
  } catch (failure) {
    return { ok: false, notice: failureMessage(failure) || FAILED };
  }
}
