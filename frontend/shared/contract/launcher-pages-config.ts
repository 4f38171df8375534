// Generated from schema/launcher-pages-config.schema.json by scripts/contract-types.mjs (npm run contract): edit the schema, not this file.

/**
 * The answer of the launcher's GetConfig operation: the configuration record (launcher-config.schema.json) as the pages read it, under these names. "x-from" names the record key each value comes from: as it is, trimmed with its default, a flag, or (has...) whether it holds text.
 */
export interface LauncherPagesConfig {
  downloadUrl: string;
  patchDownloadUrl: string;
  tavrinEnabled: boolean;
  showDownloadOptions: boolean;
  updateHost: string;
  updateHashFiles: string;
  autoPath: string;
  exeName: string;
  dirName: string;
  clientRootLaunchEnabled: boolean;
  clientRootLaunchFileName: string;
  appTitle: string;
  appTrayTitle: string;
  clientSelfUpdateFileName: string;
  settingsFileName: string;
  hasSettingsFileName: boolean;
  hasResolution800: boolean;
  hasResolution1024: boolean;
  hasDownloadUrl: boolean;
  hasPatchDownloadUrl: boolean;
  hasShowDownloadOptions: boolean;
  hasUpdateHost: boolean;
  hasUpdateHashFiles: boolean;
  hasAutoPath: boolean;
  hasClientRootLaunch: boolean;
  hasExtractPassword: boolean;
  taiGameHint: string;
}
