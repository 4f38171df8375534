// Where the end-to-end tests find the built programs and pages.
import { existsSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

export const frontendDir = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
export const repoRoot = join(frontendDir, '..');
export const binDir = join(repoRoot, 'build', 'bin');
export const serveBinary = join(binDir, 'tavrin-serve');
export const portalBinary = join(binDir, 'tavrin-portal');
export const distDir = join(frontendDir, 'dist');
export const artifactsDir = join(frontendDir, 'test-results', 'e2e');
export const chromiumPath = '/usr/bin/chromium';

/** The programs the suite drives; every one must exist, or the suite fails before it starts. */
export function missingPrograms(): string[] {
  return [serveBinary, portalBinary, chromiumPath].filter((path) => !existsSync(path));
}
