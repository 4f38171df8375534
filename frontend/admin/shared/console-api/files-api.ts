// Files stored on the portal server: list, upload, delete.
import { resolveAssetUrl } from '../../../shared/format/asset-url';
import { consoleApiBase } from './console-base';
import { consoleDelete, consoleGet, consoleUpload } from '../../../shared/admin-session/console-request';

export interface StoredFile {
  id: string | number | undefined;
  name: string;
  size: number;
  createdAt: unknown;
  /** Where the browser downloads it: absolute, or a path on the API origin. */
  href: string;
}

const first = (...values: unknown[]) => values.find((v) => v !== undefined && v !== null);

/**
 * A file row of the server as the page shows it. A relative link is placed on
 * the API origin ("/api" taken off `apiBase`), where the server keeps the
 * files: the launcher's pages come from a loopback origin of their own that
 * has no uploads, and where pages and API share an origin the result is the
 * same.
 */
export function storedFile(row: Record<string, unknown>, apiBase: string): StoredFile {
  const id = first(row.ID, row.id);
  const size = Number(first(row.Size, row.size) ?? 0);
  return {
    id: typeof id === 'string' || typeof id === 'number' ? id : undefined,
    name: String(first(row.Name, row.name, row.filename) ?? ''),
    size: Number.isFinite(size) ? size : 0,
    createdAt: row.createdAt,
    href: resolveAssetUrl(first(row.Path, row.path, row.url), apiBase),
  };
}

/** The files of a list reply: `files`, else `list`, else the body when it is a list. */
export function filesOfReply(body: unknown, apiBase: string): StoredFile[] {
  const reply = body && typeof body === 'object' ? (body as Record<string, unknown>) : {};
  const found = Array.isArray(body) ? body : (reply.files ?? reply.list);
  if (!Array.isArray(found)) return [];
  return found.filter((row): row is Record<string, unknown> => !!row && typeof row === 'object').map((row) => storedFile(row, apiBase));
}

export async function listFiles(): Promise<StoredFile[]> {
  return filesOfReply(await consoleGet<unknown>('/admin/files'), consoleApiBase());
}

export async function uploadFile(file: File): Promise<void> {
  const form = new FormData();
  form.append('file', file, file.name);
  await consoleUpload('/admin/files', form);
}

export async function deleteFile(id: string | number): Promise<void> {
  await consoleDelete(`/admin/files/${id}`);
}
