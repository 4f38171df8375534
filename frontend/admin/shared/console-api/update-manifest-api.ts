// The portal server's own list.pak tool: saved paths and creation.
import { consoleGet, consolePost, consolePut, type ConsoleAnswer } from '../../../shared/admin-session/console-request';

export interface ManifestPaths {
  sourceDir: string;
  outputFile: string;
}

export interface ManifestPathsAnswer extends ConsoleAnswer {
  config?: Partial<ManifestPaths> | null;
}

/** One listed file; the server and the launcher spell the keys differently. */
export interface ManifestEntry {
  RelPath?: string;
  relPath?: string;
  Hash?: string;
  hash?: string;
  Size?: number;
  size?: number;
}

/** A creation's result, as received (the page marks local ones with `client`). */
export interface ManifestResult extends ConsoleAnswer {
  ok?: boolean;
  outputFile?: string;
  sourceDir?: string;
  totalBytes?: number;
  files?: number;
  entries?: ManifestEntry[];
  publicURL?: string;
  client?: boolean;
}

export function getManifestPaths(): Promise<ManifestPathsAnswer> {
  return consoleGet<ManifestPathsAnswer>('/admin/update-manifest/config');
}

export function putManifestPaths(paths: ManifestPaths): Promise<ManifestPathsAnswer> {
  return consolePut<ManifestPathsAnswer>('/admin/update-manifest/config', paths);
}

/** Scans a large folder on the server: sent without a time limit. */
export function createManifestOnServer(paths: ManifestPaths): Promise<ManifestResult> {
  return consolePost<ManifestResult>('/admin/update-manifest/create', paths, { timeoutMs: 0 });
}
