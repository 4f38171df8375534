// Runs once before the end-to-end suite: the launcher, the portal server and
// the browser must all be there. They are built by the project's CMake build,
// so a missing one is an error, never a reason to skip.
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join } from 'node:path';

import { distDir, frontendDir, missingPrograms } from './paths';

export default function setup() {
  const missing = missingPrograms();
  if (missing.length > 0) {
    throw new Error(
      `end-to-end tests need ${missing.join(', ')}; build them first: ` +
        'cmake --preset default && cmake --build --preset default',
    );
  }
  if (!existsSync(join(distDir, 'tai-game.html'))) {
    execFileSync('npm', ['run', '--silent', 'build'], { cwd: frontendDir, stdio: 'inherit', timeout: 300_000 });
  }
}
