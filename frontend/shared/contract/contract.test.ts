// @vitest-environment node
// The generated types follow their schemas: a schema changed without
// `npm run contract` fails here.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

import { describe, expect, it } from 'vitest';

import { CONTRACTS, contractDir, contractModule } from '../../scripts/contract-types.mjs';

describe('contract types', () => {
  it.each(Object.entries(CONTRACTS))('shared/contract/ holds what %s generates', async (schemaFile, moduleFile) => {
    expect(readFileSync(join(contractDir, moduleFile), 'utf8')).toBe(await contractModule(schemaFile));
  }, 30_000);
});
