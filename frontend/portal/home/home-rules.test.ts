import { describe, expect, it } from 'vitest';

import type { NewsPost } from '../../shared/api/news-api';
import { slideTo, twoDigits, wrapIndex } from './carousel';
import { rowTarget, shownPosts } from './news-feed';
import { embedAddressOf, videoIdOf } from './video-embed';

describe('carousel moves', () => {
  it.each([
    // current, asked position, landing index, direction
    [0, 1, 1, 'next'],
    [4, 3, 3, 'prev'],
    [9, 10, 0, 'next'], // the next arrow on the last school wraps forward
    [9, 0, 0, 'next'], // the first name button from the last school also counts as next
    [0, -1, 9, 'prev'], // the previous arrow on the first school wraps back
    [0, 9, 9, 'next'], // a name button further on is next, even at the far end
    [5, 2, 2, 'prev'],
    [3, 3, 3, 'prev'],
  ])('from %i towards %i lands on %i moving %s', (current, position, index, direction) => {
    expect(slideTo(current, position, 10)).toEqual({ index, direction });
  });

  it.each([
    [23, 3],
    [-11, 9],
    [-20, 0],
  ])('wraps %i to %i', (position, wrapped) => expect(wrapIndex(position, 10)).toBe(wrapped));

  it('writes counters with two digits', () => {
    expect([1, 10, 123].map(twoDigits)).toEqual(['01', '10', '123']);
  });
});

describe('trailer addresses', () => {
  it.each([
    ['https://www.youtube.com/watch?v=Tavr1nKim01', 'Tavr1nKim01'],
    ['https://www.youtube.com/watch?feature=share&v=Tavr1nKim01#t=3', 'Tavr1nKim01'],
    ['https://youtu.be/Tavr1nKim01?t=42', 'Tavr1nKim01'],
    ['https://www.youtube.com/embed/Tavr1nKim01?rel=0', 'Tavr1nKim01'],
    ['https://www.youtube.com/v/Tavr1nKim01&hl=vi', 'Tavr1nKim01'],
    ['https://www.youtube.com/user/kenh#p/u/1/Tavr1nKim01', 'Tavr1nKim01'],
    // The last marker wins: the id after "embed/" inside the query.
    ['https://www.youtube.com/watch?v=aaaaaaaaaaa&list=embed/Tavr1nKim01', 'Tavr1nKim01'],
    ['https://example.com/trailer.mp4', ''],
  ])('%s names the id %j', (url, id) => expect(videoIdOf(url)).toBe(id));

  it.each([
    ['https://youtu.be/Tavr1nKim01', 'https://www.youtube.com/embed/Tavr1nKim01?autoplay=1'],
    ['https://www.youtube.com/watch?v=Tavr1nKim01&t=9', 'https://www.youtube.com/embed/Tavr1nKim01?autoplay=1'],
    // Ids of any other length are not trusted: the address plays as given.
    ['https://www.youtube.com/watch?v=short', 'https://www.youtube.com/watch?v=short'],
    ['https://youtu.be/Tavr1nKim012', 'https://youtu.be/Tavr1nKim012'],
    ['https://video.example/play/42', 'https://video.example/play/42'],
  ])('%s plays from %s', (url, address) => expect(embedAddressOf(url)).toBe(address));
});

const post = (ID: number, Title: string, IsHot: number | string = 0): NewsPost => ({ ID, Title, IsHot });

describe('feed order and filter', () => {
  const posts = [
    post(3, 'Bảo trì máy chủ'),
    post(9, 'Lôi đài mùa Xuân', 1),
    post(12, 'Hội hoa đăng'),
    post(1, 'Khai mở Thanh Vân', '1'),
    post(7, 'Thú cưỡi'),
  ];

  it.each([
    ['', [9, 1, 12, 7, 3]],
    ['   ', [9, 1, 12, 7, 3]],
    ['  HỘI ', [12]],
    ['mùa', [9]],
    ['không có', []],
  ])('search %j shows %j', (search, ids) => {
    expect(shownPosts(posts, search).map((p) => p.ID)).toEqual(ids);
  });

  it('shows at most seven, hot ones first even when older', () => {
    const many = Array.from({ length: 12 }, (_, i) => post(i + 1, `Tin ${i + 1}`, i === 0 ? 1 : 0));
    expect(shownPosts(many, '').map((p) => p.ID)).toEqual([1, 12, 11, 10, 9, 8, 7]);
  });

  it('leaves the server list as it was', () => {
    const copy = [...posts];
    shownPosts(posts, '');
    expect(posts).toEqual(copy);
  });
});

describe('feed row targets', () => {
  it.each<[NewsPost, ReturnType<typeof rowTarget>]>([
    [{ Link: 'https://forum.example/t/1', Slug: 's', ID: 1 }, { kind: 'external', href: 'https://forum.example/t/1' }],
    [{ Link: '#', Slug: ' hoi hoa/dang ', ID: 1 }, { kind: 'article', href: '/tin-tuc/bai-viet?slug=hoi%20hoa%2Fdang' }],
    [{ Link: '  ', Slug: '', ID: 42 }, { kind: 'article', href: '/tin-tuc/bai-viet?id=42' }],
    [{ Slug: '   ', ID: 'a&b' }, { kind: 'article', href: '/tin-tuc/bai-viet?id=a%26b' }],
    [{ Link: '#' }, { kind: 'none', href: '#' }],
    [{ Link: 'javascript:alert(1)', Slug: 's', ID: 1 }, { kind: 'article', href: '/tin-tuc/bai-viet?slug=s' }],
    [{ Link: ' DATA:text/html,<b>x</b>', ID: 7 }, { kind: 'article', href: '/tin-tuc/bai-viet?id=7' }],
  ])('%j leads to %j', (row, target) => expect(rowTarget(row)).toEqual(target));
});

describe('the schools', () => {
  it('follow the elements and colours in order, with artwork named after their code', async () => {
    const { SCHOOLS } = await import('./schools');
    expect(SCHOOLS.map((s) => s.element)).toEqual(['kim', 'hoa', 'tho', 'thuy', 'moc', 'kim', 'hoa', 'moc', 'thuy', 'tho']);
    const colours = { kim: 'yellow', hoa: 'red', tho: '#a86000', thuy: '#fff', moc: '#29a800' };
    for (const s of SCHOOLS) {
      expect(s.elementColor).toBe(colours[s.element]);
      expect(s.imageMb).toBe(s.image.replace(/(\.\w+)$/, '-mb$1'));
      expect(s.image.startsWith('/images/')).toBe(true);
      // Every trailer names an id the embed player takes.
      expect(embedAddressOf(s.videoUrl)).toMatch(/^https:\/\/www\.youtube\.com\/embed\/\w{11}\?autoplay=1$/);
    }
    expect(new Set(SCHOOLS.map((s) => s.code)).size).toBe(10);
  });

  it('have every picture the page asks for in public/images', async () => {
    const { existsSync } = await import('node:fs');
    const { SCHOOLS, desktopSrcSet } = await import('./schools');
    const { join } = await import('node:path');
    const publicDir = join(process.cwd().replace(/\/frontend$/, ''), 'frontend', 'public');
    for (const s of SCHOOLS) {
      const sized = desktopSrcSet(s).split(', ').map((entry) => entry.split(' ')[0]!);
      for (const path of [s.image, s.imageMb, s.skillImageUrl, ...sized]) {
        expect(existsSync(publicDir + path), path).toBe(true);
      }
    }
  });
});
