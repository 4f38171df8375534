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
  /**
   * "true": an interrupted download keeps its .part file and the next attempt asks only for the rest (Range with If-Range); a dropped connection is retried with back-off within one attempt.
   */
  gameDownloadResume: string;
  /**
   * "true": download progress records carry the measured speed and the seconds left, and the game page shows them.
   */
  gameDownloadShowSpeed: string;
  /**
   * Further update hosts, one per line, tried in order for a file whose download fails on gameUpdateHost; the manifest and its signature always come from gameUpdateHost.
   */
  gameUpdateMirrors: string;
  /**
   * Further full-download URLs, tried in order when gameDownloadUrl fails.
   */
  gameDownloadMirrors: string;
  /**
   * How many update files download at once, 1 to 8.
   */
  gameUpdateParallel: string;
  /**
   * "true": an update file that changed only at its start or end fetches the changed blocks by range.
   */
  gameUpdateFineEdges: string;
}
