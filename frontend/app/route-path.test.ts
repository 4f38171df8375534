// @vitest-environment node
import { describe, expect, it } from 'vitest';

import { routePathOf } from './route-path';

describe('routePathOf', () => {
  it.each([
    ['/', '/'],
    ['', '/'],
    ['/index.html', '/'],
    ['/tai-game', '/tai-game'],
    ['/tai-game.html', '/tai-game'],
    ['/404.html', '/404'],
    ['/tin-tuc/', '/tin-tuc/'],
    ['/tin-tuc/su-kien.html', '/tin-tuc/su-kien'],
    ['/tin-tuc/index.html', '/tin-tuc/'],
    ['/adminManager.html', '/adminManager'],
    ['/adminManager/users.html', '/adminManager/users'],
    ['/adminManager/login', '/adminManager/login'],
  ])('%s names the route %s', (pathname, route) => {
    expect(routePathOf(pathname)).toBe(route);
  });
});
