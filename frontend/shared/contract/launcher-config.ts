// Generated from schema/launcher-config.schema.json by scripts/contract-types.mjs (npm run contract): edit the schema, not this file.

/**
 * The launcher configuration record as the portal stores and serves it (GET/PUT of the admin app config) and as the launcher reads it: every value a text, kept exactly as received; readers trim where they use a value. The keys in table order; `default` is the value of a key never stored.
 */
export interface LauncherConfig {
  apiBaseUrl: string;
  appTitle: string;
  appTrayTitle: string;
  clientSelfUpdateFileName: string;
  gameDownloadUrl: string;
  gamePatchDownloadUrl: string;
  tavrinEnabled: string;
  showDownloadOptions: string;
  gameUpdateHost: string;
  gameUpdateHashFiles: string;
  gameExtractPassword: string;
  gameExeName: string;
  gameDirName: string;
  gameClientRootLaunchEnabled: string;
  gameClientRootLaunchFileName: string;
  gameAutoPath: string;
  gameSettingsFileName: string;
  gameResolution800: string;
  gameResolution1024: string;
  taiGameHint: string;
}
