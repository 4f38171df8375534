// Post-build step: writes one page file per route from the built shell
// (dist/index.html). Each file starts with a UTF-8 byte-order mark, and the
// head must open with the plain bridge script so that the bridge's globals
// exist before any bundle runs; a build whose shell breaks that rule fails
// here instead of shipping.
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { pageFiles } from '../app/page-files.mjs';
import { checkShellHead } from './shell-head.mjs';

const BOM = '\uFEFF';
const distDir = join(dirname(fileURLToPath(import.meta.url)), '..', 'dist');

let shell = readFileSync(join(distDir, 'index.html'), 'utf8');
if (shell.startsWith(BOM)) shell = shell.slice(BOM.length);

const problem = checkShellHead(shell);
if (problem) {
  console.error(`write-pages: dist/index.html: ${problem}`);
  process.exit(1);
}

const files = pageFiles();
for (const file of files) {
  const target = join(distDir, ...file.split('/'));
  mkdirSync(dirname(target), { recursive: true });
  writeFileSync(target, BOM + shell, 'utf8');
}
console.log(`write-pages: ${files.length} page files in dist/`);
