// Generated from schema/progress.schema.json by scripts/contract-types.mjs (npm run contract): edit the schema, not this file.

export type ProgressPhase = 'check' | 'download' | 'extract' | 'done' | 'self-update' | 'self-update-error';

/**
 * One "game:progress" event: how far a long step of the launcher is (downloads, checks, extraction, self-update). "phase" and "percent" always; the other keys when the step has them.
 */
export interface Progress {
  phase: ProgressPhase;
  percent: number;
  message?: string;
  /**
   * True while the launcher replaces itself (the pages lock their controls).
   */
  lock?: boolean;
  /**
   * Bytes of one transfer so far.
   */
  downloaded?: number;
  /**
   * Bytes of one transfer, -1 when unknown; for a file-by-file run, the number of files.
   */
  total?: number;
  /**
   * Files compared so far (update check).
   */
  checked?: number;
  /**
   * Files finished so far (update run).
   */
  done?: number;
  /**
   * The file an update run is on, relative to the game folder.
   */
  file?: string;
  /**
   * Bytes per second over the last few seconds, when the operator shows speed (gameDownloadShowSpeed).
   */
  speed?: number;
  /**
   * Seconds the rest of the transfer takes at that speed, when known.
   */
  secondsLeft?: number;
}
