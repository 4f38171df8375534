/**
 * @vitest-environment node
 */
// The import boundaries of eslint.config.js, checked on source text placed
// (in name only) in each area.
import { ESLint } from 'eslint';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';

const here = fileURLToPath(new URL('.', import.meta.url));
const eslint = new ESLint({ cwd: here });

async function boundaryMessages(file: string, from: string): Promise<string[]> {
  const [result] = await eslint.lintText(`import { x } from '${from}';\nexport const y = x;\n`, {
    filePath: `${here}${file}`,
  });
  return result!.messages.map((message) => `${message.ruleId}: ${message.message}`);
}

describe('route boundaries', () => {
  it.each([
    ['portal/tai-game/Probe.tsx', '../../admin/shared/console-kit/Spinner', 'must not reach another area'],
    ['portal/tai-game/Probe.tsx', '../../admin/shared/console-api/users-api', 'must not reach another area'],
    ['shared/Probe.ts', '../admin/shared/console-kit/use-busy', 'shared/ imports from no route'],
    ['admin/shared/console-kit/Probe.ts', '../../users/user-row', 'admin/shared/ imports from shared/ alone'],
    ['admin/shared/console-kit/Probe.ts', '../../../app/router', 'admin/shared/ imports from shared/ alone'],
    ['admin/users/Probe.tsx', '../files/FilesPage', 'must not reach another route'],
  ])('%s importing %s fails', async (file, from, text) => {
    const messages = await boundaryMessages(file, from);
    expect(messages).toHaveLength(1);
    expect(messages[0]).toContain('import-x/no-restricted-paths');
    expect(messages[0]).toContain(text);
  });

  it.each([
    ['admin/users/Probe.tsx', '../shared/console-kit/Spinner'],
    ['admin/users/Probe.tsx', '../../shared/toast'],
    ['admin/shared/console-kit/Probe.ts', '../../../shared/toast'],
    ['admin/shared/record-table/Probe.tsx', '../console-kit/ConsoleDialog'],
    ['portal/tai-game/Probe.tsx', '../../shared/host/progress-feed'],
  ])('%s importing %s passes', async (file, from) => {
    expect(await boundaryMessages(file, from)).toEqual([]);
  });
});
