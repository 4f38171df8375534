// @vitest-environment node
import { describe, expect, it } from 'vitest';

import { resolveAssetUrl, rewriteContentImages } from './asset-url';

describe('resolveAssetUrl', () => {
  it.each([
    ['uploads/a.png', 'http://h:8080/api/', 'http://h:8080/uploads/a.png'],
    ['/uploads/a.png', 'http://h:8080/api', 'http://h:8080/uploads/a.png'],
    ['  /uploads/a.png  ', 'http://h:8080/', 'http://h:8080/uploads/a.png'],
    ['uploads/a.png', 'http://h/portal', 'http://h/portal/uploads/a.png'],
    ['uploads/a.png', 'http://h/apis', 'http://h/apis/uploads/a.png'],
    ['uploads/a.png', undefined, '/uploads/a.png'],
    ['/images/logo_app.png', '', '/images/logo_app.png'],
    ['', 'http://h/api', ''],
    ['   ', 'http://h/api', ''],
    [null, 'http://h/api', ''],
    ['https://cdn.example/a.png', 'http://h/api', 'https://cdn.example/a.png'],
    ['HTTP://cdn.example/a.png', 'http://h/api', 'HTTP://cdn.example/a.png'],
    ['//cdn.example/a.png', 'http://h/api', '//cdn.example/a.png'],
    ['data:image/png;base64,AAAA', 'http://h/api', 'data:image/png;base64,AAAA'],
    ['blob:http://h/123', 'http://h/api', 'blob:http://h/123'],
  ])('%j against %j gives %j', (path, base, url) => {
    expect(resolveAssetUrl(path, base)).toBe(url);
  });
});

describe('rewriteContentImages', () => {
  const base = 'http://h/api/';
  it.each([
    ['<p><img src="uploads/a.png"></p>', '<p><img src="http://h/uploads/a.png"></p>'],
    ["<IMG class='x' SRC='/b.jpg' alt=''>", "<IMG class='x' SRC='http://h/b.jpg' alt=''>"],
    ['<img alt="c" src="https://cdn/c.png">', '<img alt="c" src="https://cdn/c.png">'],
    ['<img src="//cdn/d.png">', '<img src="//cdn/d.png">'],
    ['<img src="data:image/gif;base64,R0">', '<img src="data:image/gif;base64,R0">'],
    ['<a src="x.png">link</a>', '<a src="x.png">link</a>'],
    [
      '<img src="a.png"><img data-x="1" src="b.png">',
      '<img src="http://h/a.png"><img data-x="1" src="http://h/b.png">',
    ],
  ])('%s', (html, rewritten) => {
    expect(rewriteContentImages(html, base)).toBe(rewritten);
  });

  it('gives "" for no content', () => {
    expect(rewriteContentImages('', base)).toBe('');
    expect(rewriteContentImages(undefined, base)).toBe('');
  });
});
