import { describe, expect, it } from 'vitest';

import { imageUrlOfReply } from './post-images-api';

describe('imageUrlOfReply', () => {
  it.each([
    ['a relative file.URL under an "/api" base', { success: true, file: { URL: 'uploads/news/a.png' } }, 'http://portal.test:8080/api', 'http://portal.test:8080/uploads/news/a.png'],
    ['a rooted url', { success: true, url: '/uploads/b.png' }, 'http://portal.test/api/', 'http://portal.test/uploads/b.png'],
    ['file.url when the others are missing', { success: true, file: { url: 'c.gif' } }, 'https://p.test/game/api', 'https://p.test/game/c.gif'],
    ['an absolute url unchanged', { success: true, url: 'https://cdn.test/d.png', file: { URL: 'x.png' } }, 'http://portal.test/api', 'https://cdn.test/d.png'],
  ])('%s', (_name, reply, base, expected) => {
    expect(imageUrlOfReply(reply, base)).toBe(expected);
  });

  it.each([
    ['no success', { url: '/a.png' }, 'Upload ảnh thất bại'],
    ['success false with a message', { success: false, message: 'Ảnh quá lớn' }, 'Ảnh quá lớn'],
    ['no URL at all', { success: true, file: {} }, 'Server không trả URL ảnh'],
    ['no reply', null, 'Upload ảnh thất bại'],
  ])('fails on %s', (_name, reply, message) => {
    expect(() => imageUrlOfReply(reply, 'http://portal.test/api')).toThrow(message);
  });
});
