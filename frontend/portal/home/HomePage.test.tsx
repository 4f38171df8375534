import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import type { InternalAxiosRequestConfig } from 'axios';
import { MemoryRouter } from 'react-router-dom';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { WebSettingProvider } from '../../shared/settings/WebSettingProvider';
import { fakePlayerApi, type FakeAnswer, type FakeRoutes } from '../../shared/testing/fake-api';
import { CharacterSlider } from './CharacterSlider';
import { NewsSection } from './NewsSection';

function renderWith(element: React.ReactNode, routes: FakeRoutes = {}) {
  const seen = fakePlayerApi({ 'GET /web-setting': { body: { success: true, settings: { site_name: 'Giang Hồ' } } }, ...routes });
  render(
    <MemoryRouter>
      <WebSettingProvider>{element}</WebSettingProvider>
    </MemoryRouter>,
  );
  return seen;
}

const counter = () => screen.getByLabelText('Vị trí').textContent;
const shownArt = () => document.querySelector('.hero__art:last-of-type');

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('CharacterSlider', () => {
  it('wraps both ways, reveals in the moving direction and ignores clicks while moving', { timeout: 30_000 }, () => {
    vi.useFakeTimers();
    renderWith(<CharacterSlider />);
    expect(counter()).toBe('01 / 10');

    fireEvent.click(screen.getByRole('button', { name: 'Môn phái trước' }));
    expect(counter()).toBe('10 / 10');
    expect(shownArt()?.className).toContain('hero__art--reveal-prev');
    // Still moving: a second click in the same frame and one 400 ms later are refused.
    fireEvent.click(screen.getByRole('button', { name: 'Môn phái trước' }));
    act(() => vi.advanceTimersByTime(400));
    fireEvent.click(screen.getByRole('button', { name: 'Thiết Vũ Môn' }));
    expect(counter()).toBe('10 / 10');

    act(() => vi.advanceTimersByTime(20));
    fireEvent.click(screen.getByRole('button', { name: 'Môn phái sau' }));
    expect(counter()).toBe('01 / 10');
    expect(shownArt()?.className).toContain('hero__art--reveal-next');
    expect(screen.getByRole('button', { name: 'Thiết Vũ Môn' }).getAttribute('aria-pressed')).toBe('true');
    expect(screen.getByText('Thiết Vũ Môn', { selector: 'strong' }).getAttribute('style')).toContain('color: yellow');

    act(() => vi.advanceTimersByTime(420));
    fireEvent.click(screen.getByRole('button', { name: 'Băng Tâm Các' }));
    expect(counter()).toBe('04 / 10');
    expect(screen.getByText(/Hệ Thủy/).textContent).toBe('Hệ Thủy Băng Tâm Các');
  });

  it('shows only the current school artwork, with the narrow version for small screens', () => {
    renderWith(<CharacterSlider />);
    const pictures = document.querySelectorAll('.hero__art');
    expect(pictures).toHaveLength(1);
    expect(pictures[0]!.querySelector('source')?.getAttribute('media')).toBe('(max-width: 640px)');
    expect(pictures[0]!.querySelector('source')?.getAttribute('srcset')).toBe('/images/schools/thiet-vu-mb.webp');
    expect(pictures[0]!.querySelector('img')?.getAttribute('srcset')).toBe(
      '/images/schools/thiet-vu-960.webp 960w, /images/schools/thiet-vu.webp 1600w',
    );
  });

  it('plays the trailer in the embed player and shows the skills picture', { timeout: 30_000 }, () => {
    renderWith(<CharacterSlider />);
    fireEvent.click(screen.getByRole('button', { name: 'Xem trailer' }));
    const dialog = screen.getByRole('dialog');
    const frame = dialog.querySelector('iframe')!;
    expect(frame.getAttribute('src')).toBe('https://www.youtube.com/embed/tvThietVu01?autoplay=1');
    expect(frame.getAttribute('allow')).toBe('accelerometer; autoplay; clipboard-write; encrypted-media; gyroscope; picture-in-picture');
    expect(frame.hasAttribute('allowfullscreen')).toBe(true);
    fireEvent.click(within(dialog).getByRole('button', { name: 'Đóng' }));
    expect(screen.queryByRole('dialog')).toBeNull();

    fireEvent.click(screen.getByRole('button', { name: 'Xem chiêu thức' }));
    expect(screen.getByRole('img', { name: 'Skill Preview' }).getAttribute('src')).toBe('/images/schools/thiet-vu-skill.webp');
    // A click on the picture keeps the box open; one on the overlay closes it.
    fireEvent.click(screen.getByRole('img', { name: 'Skill Preview' }));
    expect(screen.getByRole('dialog')).toBeTruthy();
    fireEvent.click(screen.getByRole('dialog'));
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});

const posts = (prefix: string, n: number) =>
  Array.from({ length: n }, (_, i) => ({ ID: i + 1, Title: `${prefix} ${i + 1}`, Slug: `${prefix}-${i + 1}`, IsHot: i === 1 ? 1 : 0, day: '01/02/2026' }));

describe('NewsSection', () => {
  it('rotates two banners every 5600 ms and moves them by hand', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    renderWith(<NewsSection />, {
      'GET /news/banners': {
        body: { success: true, banners: [{ Title: 'Lôi đài', Image: '/uploads/a.png', Link: 'https://x.example/a' }, { Title: 'Hoa đăng', Image: 'b.png', Link: '#' }] },
      },
      'GET /news/latest': { body: { success: true, posts: [] } },
    });
    const link = await screen.findByRole('link', { name: 'Lôi đài' });
    expect(link.getAttribute('target')).toBe('_blank');
    expect(link.querySelector('img')?.getAttribute('src')).toBe('http://127.0.0.1:8080/uploads/a.png');
    expect(screen.getByText('01 / 02')).toBeTruthy();

    await act(async () => undefined); // the rotation's effect runs
    act(() => vi.advanceTimersByTime(5599));
    expect(screen.getByText('01 / 02')).toBeTruthy();
    act(() => vi.advanceTimersByTime(1));
    expect(screen.getByText('02 / 02')).toBeTruthy();
    expect(screen.getByRole('heading', { name: 'Hoa đăng' })).toBeTruthy();
    // "#" is no link: the picture is shown without one and "Đọc chi tiết" is gone.
    expect(screen.queryByRole('link', { name: 'Hoa đăng' })).toBeNull();
    expect(screen.queryByText('Đọc chi tiết')).toBeNull();

    fireEvent.click(screen.getByRole('button', { name: 'Tin nổi bật sau' }));
    expect(screen.getByText('01 / 02')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Tin nổi bật trước' }));
    expect(screen.getByText('02 / 02')).toBeTruthy();
  });

  it('with one banner has no rotation and no controls; without any, waits', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    renderWith(<NewsSection />, {
      'GET /news/banners': { body: { success: true, banners: [{ Title: '', Image: 'a.png', Link: 'https://x.example' }] } },
      'GET /news/latest': { body: { success: true, posts: [] } },
    });
    expect(screen.getByText('Đang chờ tin nổi bật')).toBeTruthy();
    await screen.findByRole('link', { name: 'Mở tin nổi bật' });
    expect(screen.getByRole('heading', { name: 'Khám phá những điều mới nhất' })).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Tin nổi bật sau' })).toBeNull();
    act(() => vi.advanceTimersByTime(20_000));
    expect(screen.getByRole('link', { name: 'Mở tin nổi bật' })).toBeTruthy();
  });

  it('links a banner only to an address that leaves nothing to run in the page', async () => {
    renderWith(<NewsSection />, {
      'GET /news/banners': { body: { success: true, banners: [{ Title: 'Lôi đài', Image: 'a.png', Link: 'javascript:alert(1)' }] } },
      'GET /news/latest': { body: { success: true, posts: [] } },
    });
    await screen.findByRole('heading', { name: 'Lôi đài' });
    expect(screen.queryByRole('link', { name: 'Lôi đài' })).toBeNull();
    expect(screen.queryByRole('link', { name: 'Đọc chi tiết' })).toBeNull();
    expect(document.querySelector('a[href^="javascript"]')).toBeNull();
  });

  it('loads a feed per tab, keeps the last tab asked for, and filters as the player types', async () => {
    let answerLatest: (answer: FakeAnswer) => void = () => undefined;
    const seen = renderWith(<NewsSection />, {
      'GET /news/banners': { status: 500, body: {} },
      // The latest posts arrive only after the player has moved on.
      'GET /news/latest': () => new Promise<FakeAnswer>((resolve) => (answerLatest = resolve)),
      'GET /news/category/su-kien': (config: InternalAxiosRequestConfig) => {
        expect(config.params).toEqual({ limit: 20 });
        return { body: { success: true, posts: posts('Sự kiện', 9) } };
      },
    });
    expect(screen.getByText('Đang nhận truyền thư...')).toBeTruthy();
    await waitFor(() => expect(seen.map((r) => r.url)).toContain('/news/latest'));
    fireEvent.click(screen.getByRole('tab', { name: 'Sự kiện' }));
    await screen.findByText('Sự kiện 9');
    answerLatest({ body: { success: true, posts: posts('Cũ', 3) } });
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(screen.queryByText('Cũ 1')).toBeNull();

    const rows = screen.getAllByRole('listitem');
    expect(rows.map((row) => row.querySelector('.news__row-title')?.textContent)).toEqual([
      'HOTSự kiện 2',
      'Sự kiện 9',
      'Sự kiện 8',
      'Sự kiện 7',
      'Sự kiện 6',
      'Sự kiện 5',
      'Sự kiện 4',
    ]);
    expect(screen.getByText('07 tin')).toBeTruthy();
    expect(within(rows[0]!).getByRole('link').getAttribute('href')).toBe('/tin-tuc/bai-viet?slug=S%E1%BB%B1%20ki%E1%BB%87n-2');
    expect(screen.getByRole('link', { name: 'Xem tất cả' }).getAttribute('href')).toBe('/tin-tuc/su-kien');

    fireEvent.change(screen.getByRole('searchbox', { name: 'Tìm tin tức' }), { target: { value: ' KIỆN 1' } });
    expect(screen.getAllByRole('listitem')).toHaveLength(1);
    expect(screen.getByText('01 tin')).toBeTruthy();
    fireEvent.change(screen.getByRole('searchbox', { name: 'Tìm tin tức' }), { target: { value: 'không có' } });
    expect(screen.getByText('Chưa có bài viết trong mục này.')).toBeTruthy();
  });

  it('shows an empty feed when the request fails', async () => {
    renderWith(<NewsSection />, { 'GET /news/latest': { status: 500, body: { message: 'lỗi' } } });
    await screen.findByText('Chưa có bài viết trong mục này.');
    expect(screen.getByRole('link', { name: 'Xem tất cả' }).getAttribute('href')).toBe('/tin-tuc/tin-tuc');
    await waitFor(() => expect(screen.getByText('Đang chờ tin nổi bật')).toBeTruthy());
  });
});
