import { describe, expect, it } from 'vitest';

import { filesOfReply, storedFile } from './files-api';

const API = 'http://portal.test:8080/api';

describe('file rows', () => {
  it.each([
    ['a relative path without a slash gets one, on the API origin', { Path: 'uploads/files/a.zip' }, 'http://portal.test:8080/uploads/files/a.zip'],
    ['a rooted path', { path: '/uploads/b.txt' }, 'http://portal.test:8080/uploads/b.txt'],
    ['an absolute url is kept', { url: 'https://cdn.test/c.pdf' }, 'https://cdn.test/c.pdf'],
    ['Path wins over url', { Path: 'x.bin', url: 'https://cdn.test/y.bin' }, 'http://portal.test:8080/x.bin'],
    ['no link at all', {}, ''],
  ])('%s', (_name, row, href) => {
    expect(storedFile(row, API).href).toBe(href);
  });

  it('takes name, size and id from either spelling', () => {
    expect(storedFile({ ID: 3, Name: 'a.zip', Size: 2048, createdAt: 'x' }, API)).toMatchObject({ id: 3, name: 'a.zip', size: 2048 });
    expect(storedFile({ id: 'k', filename: 'b.txt', size: '12' }, API)).toMatchObject({ id: 'k', name: 'b.txt', size: 12 });
  });

  it.each([
    ['files', { success: true, files: [{ Name: 'a' }] }, ['a']],
    ['list', { list: [{ name: 'b' }] }, ['b']],
    ['a plain list', [{ filename: 'c' }], ['c']],
    ['neither', { success: true }, []],
  ])('reads the rows of %s', (_name, body, names) => {
    expect(filesOfReply(body, API).map((f) => f.name)).toEqual(names);
  });
});
