// The pages' types of the shapes the launcher, the portal and the pages
// exchange, generated from their one description, the JSON Schema files in
// ../schema/, into shared/contract/. Run `npm run contract` after changing a
// schema; shared/contract/contract.test.ts fails while the files differ.
import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { compile } from 'json-schema-to-typescript';

const frontendDir = join(dirname(fileURLToPath(import.meta.url)), '..');
export const schemaDir = join(frontendDir, '..', 'schema');
export const contractDir = join(frontendDir, 'shared', 'contract');

/** Schema file -> the generated module beside the pages. */
export const CONTRACTS = {
  'launcher-config.schema.json': 'launcher-config.ts',
  'launcher-pages-config.schema.json': 'launcher-pages-config.ts',
  'progress.schema.json': 'progress.ts',
};

/** @param {string} file */
export function readSchema(file) {
  return JSON.parse(readFileSync(join(schemaDir, file), 'utf8'));
}

/**
 * The module text generated from `schemaFile`.
 * @param {string} schemaFile
 */
export async function contractModule(schemaFile) {
  const schema = readSchema(schemaFile);
  return compile(schema, schema.title, {
    bannerComment: `// Generated from schema/${schemaFile} by scripts/contract-types.mjs (npm run contract): edit the schema, not this file.`,
    additionalProperties: false,
    strictIndexSignatures: true,
    style: { singleQuote: true, printWidth: 120 },
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  for (const [schemaFile, moduleFile] of Object.entries(CONTRACTS)) {
    writeFileSync(join(contractDir, moduleFile), await contractModule(schemaFile));
    console.log(`contract-types: shared/contract/${moduleFile}`);
  }
}
