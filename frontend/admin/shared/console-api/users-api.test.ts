import { describe, expect, it } from 'vitest';

import { userPath } from './users-api';

describe('account names in paths', () => {
  it.each([
    ['kiemkhach', '/admin/users/kiemkhach'],
    ['kiem khach', '/admin/users/kiem%20khach'],
    ['a/b', '/admin/users/a%2Fb'],
    ['a?b#c', '/admin/users/a%3Fb%23c'],
    ['../admin', '/admin/users/..%2Fadmin'],
    ['Tiêu Dao', '/admin/users/Ti%C3%AAu%20Dao'],
  ])('%j goes to %s', (account, path) => {
    expect(userPath(account)).toBe(path);
  });
});
