// @vitest-environment node
// The console's form covers the launcher configuration exactly: one field (or
// the Hub Game card) for each key of schema/launcher-config.schema.json, the
// record the portal and the launcher check their own tables against.
import { readFileSync } from 'node:fs';

import { expect, it } from 'vitest';

import { CONFIG_FIELDS, HUB_GAME } from './app-config-fields';

const schema = JSON.parse(readFileSync(new URL('../../../schema/launcher-config.schema.json', import.meta.url), 'utf8')) as {
  properties: Record<string, unknown>;
};

// Edited on the admin tab of the settings page instead.
const ON_THE_ADMIN_TAB = ['clientSelfUpdateFileName', 'gameClientRootLaunchEnabled', 'gameClientRootLaunchFileName'];

it('has one field for each configuration key and none for another', () => {
  const keys = [HUB_GAME.key, ...CONFIG_FIELDS.map((field) => field.key), ...ON_THE_ADMIN_TAB];
  expect(new Set(keys).size).toBe(keys.length);
  expect([...keys].sort()).toEqual(Object.keys(schema.properties).sort());
});
