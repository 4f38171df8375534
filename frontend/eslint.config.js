// Lint of the pages: the import boundaries between routes, checked on every
// `npm test`. A route (portal/<route>, admin/<route>) imports only from
// shared/ and from itself; an admin route also from admin/shared/, the
// console's own kit, API clients and test support. shared/ imports from no
// route and not from app/; admin/shared/ imports from shared/ alone. A player
// route can thus never reach console code.
import { readdirSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

import { createNodeResolver, importX } from 'eslint-plugin-import-x';
import tseslint from 'typescript-eslint';

const here = fileURLToPath(new URL('.', import.meta.url));

/** The folder of code an area's routes share among themselves ("admin/shared"). */
const AREA_SHARED = 'shared';

/** The route folders under `area` ("portal", "admin"). */
function routes(area) {
  return readdirSync(new URL(`./${area}/`, import.meta.url), { withFileTypes: true })
    .filter((entry) => entry.isDirectory() && entry.name !== AREA_SHARED)
    .map((entry) => entry.name);
}

// `except` is relative to each `from` folder, so a route's own folder is
// allowed through a zone of its own area alone.
const zones = ['portal', 'admin'].flatMap((area) =>
  routes(area).flatMap((route) => [
    {
      target: `./${area}/${route}`,
      from: `./${area}`,
      except: area === 'admin' ? [`./${route}`, `./${AREA_SHARED}`] : [`./${route}`],
      message: `a route imports only from shared/ (and from itself): ${area}/${route} must not reach another route`,
    },
    {
      target: `./${area}/${route}`,
      from: [area === 'portal' ? './admin' : './portal', './app'],
      message: `a route imports only from shared/: ${area}/${route} must not reach another area or app/`,
    },
  ]),
);

export default [
  { ignores: ['dist/**', 'node_modules/**'] },
  {
    files: ['**/*.{ts,tsx,js,mjs}'],
    languageOptions: {
      parser: tseslint.parser,
      ecmaVersion: 'latest',
      sourceType: 'module',
    },
    plugins: { 'import-x': importX },
    settings: {
      'import-x/resolver-next': [createNodeResolver({ extensions: ['.ts', '.tsx', '.js', '.mjs', '.json'] })],
    },
    rules: {
      'import-x/no-restricted-paths': [
        'error',
        {
          basePath: here,
          zones: [
            ...zones,
            {
              target: './shared',
              from: ['./portal', './admin', './app'],
              message: 'shared/ imports from no route and not from app/',
            },
            {
              target: `./admin/${AREA_SHARED}`,
              from: ['./portal', './admin', './app'],
              except: [`./${AREA_SHARED}`],
              message: 'admin/shared/ imports from shared/ alone: no route, no app/',
            },
          ],
        },
      ],
    },
  },
];
