// Page globals defined by "/host-bridge.js", which every page file loads
// before its bundles. Outside the launcher (a plain browser, tests) they are
// missing, so every reader must treat them as optional.

/** A bound operation's answer: a map from text keys to values. */
export type HostAnswer = Record<string, unknown>;

import type { Progress } from '../contract/progress';

/** One "game:progress" record, as schema/progress.schema.json describes it. */
export type { Progress, ProgressPhase } from '../contract/progress';

export interface UpdateItem {
  relPath: string;
  hash: string;
  size: number;
  reason?: string;
}

export interface QvConfig {
  apiBaseUrl: string;
  bypass: boolean;
  getHWID(): Promise<string>;
  getApiBase(): Promise<string>;
  isBypass(): Promise<boolean>;
}

export interface QvGame {
  ready(): Promise<true>;
  checkInstalled(): Promise<HostAnswer>;
  downloadInstall(): Promise<HostAnswer>;
  checkUpdates(): Promise<HostAnswer>;
  applyUpdates(updates?: UpdateItem[]): Promise<HostAnswer>;
  cancelUpdate(): Promise<HostAnswer>;
  launch(options?: Record<string, unknown>): Promise<HostAnswer>;
  openAuto(): Promise<HostAnswer>;
  getConfig(): Promise<HostAnswer>;
  openDevtools(token?: string): Promise<boolean>;
  openDriveBrowser(url: string, saveAs?: boolean): Promise<HostAnswer>;
  closeDriveBrowsers(): Promise<HostAnswer>;
  reloadConfig(): Promise<HostAnswer>;
  debugConfig(token?: string): Promise<HostAnswer>;
  createUpdateIni(api: string, token?: string): Promise<HostAnswer>;
  inspectUpdateIni(token?: string): Promise<HostAnswer>;
  createUpdateManifest(sourceDir?: string, outputFile?: string): Promise<HostAnswer>;
  /** Hash-checks every file of the manifest and downloads those that differ or are missing. */
  verifyRepair(): Promise<HostAnswer>;
  /** The player's bandwidth cap: `mbps` 0 when off. */
  getDownloadCap(): Promise<HostAnswer>;
  setDownloadCap(mbps: number): Promise<HostAnswer>;
  onProgress(callback: (record: Progress) => void): () => void;
}

declare global {
  interface Window {
    qvConfig?: QvConfig;
    qvGame?: QvGame;
    __qvGoAdminLogin?: () => void;
  }
}
