import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { RouteErrorBoundary } from './RouteErrorBoundary';

function Broken(): never {
  throw new Error('Failed to fetch dynamically imported module: /assets/HomePage.js');
}

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe('RouteErrorBoundary', () => {
  it('shows a page that fails to render as an error, and the next address renders again', () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { rerender } = render(
      <RouteErrorBoundary resetKey="/">
        <Broken />
      </RouteErrorBoundary>,
    );
    expect(screen.getByRole('alert').textContent).toBe(
      'Unexpected Application Error!Failed to fetch dynamically imported module: /assets/HomePage.js',
    );

    // The way on: a full load of the same address, or of the home page.
    const reload = vi.fn();
    vi.stubGlobal('location', { ...window.location, reload });
    fireEvent.click(screen.getByRole('button', { name: 'Tải lại trang' }));
    expect(reload).toHaveBeenCalledTimes(1);
    expect(screen.getByRole('link', { name: 'Về trang chủ' }).getAttribute('href')).toBe('/');

    rerender(
      <RouteErrorBoundary resetKey="/tai-game">
        <h1>Danh sách Games</h1>
      </RouteErrorBoundary>,
    );
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.getByRole('heading', { name: 'Danh sách Games' })).toBeTruthy();
  });
});
