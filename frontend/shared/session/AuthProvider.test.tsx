import { cleanup, render, renderHook, screen, waitFor } from '@testing-library/react';
import Cookies from 'js-cookie';
import type { ReactNode } from 'react';
import { afterEach, describe, expect, it } from 'vitest';

import { fakePlayerApi } from '../testing/fake-api';
import { AuthProvider, useAuth } from './AuthProvider';

function Probe() {
  const { user, isLoading, isAuthenticated } = useAuth();
  return <p data-testid="probe">{isLoading ? 'loading' : `${isAuthenticated}:${String(user?.Account ?? '')}`}</p>;
}

afterEach(() => {
  cleanup();
  window.localStorage.clear();
  Cookies.remove('token', { path: '/' });
});

describe('AuthProvider', () => {
  it.each([
    ['a stored token and a good answer', 'T', { body: { success: true, user: { Account: 'hiep' } } }, 'true:hiep', 1],
    ['a stored token refused', 'T', { body: { success: false } }, 'false:', 1],
    ['a stored token and a failing server', 'T', { status: 500, body: {} }, 'false:', 1],
    ['no stored token', '', { body: { success: true, user: { Account: 'x' } } }, 'false:', 0],
  ])('with %s the session ends %s', async (_, token, answer, shown, requests) => {
    if (token) window.localStorage.setItem('token', token);
    const seen = fakePlayerApi({ 'GET /auth/me': answer });
    render(
      <AuthProvider>
        <Probe />
      </AuthProvider>,
    );
    await waitFor(() => expect(screen.getByTestId('probe').textContent).toBe(shown));
    expect(seen).toHaveLength(requests);
  });

  it('does not check a token held only as a cookie, though requests carry it', async () => {
    Cookies.set('token', 'C1', { path: '/' });
    const seen = fakePlayerApi({ 'GET /auth/me': { body: { success: true, user: { Account: 'x' } } } });
    render(
      <AuthProvider>
        <Probe />
      </AuthProvider>,
    );
    await waitFor(() => expect(screen.getByTestId('probe').textContent).toBe('false:'));
    expect(seen).toHaveLength(0);
  });

  it('cannot be read outside its provider', () => {
    expect(() => renderHook(() => useAuth())).toThrow('useAuth must be used within AuthProvider');
  });

  it('login stores both tokens and reads the player', async () => {
    fakePlayerApi({
      'POST /auth/login': { body: { success: true, token: 'T2', refreshToken: 'R2' } },
      'GET /auth/me': { body: { success: true, user: { Account: 'moi' } } },
    });
    const wrapper = ({ children }: { children: ReactNode }) => <AuthProvider>{children}</AuthProvider>;
    const { result } = renderHook(() => useAuth(), { wrapper });
    const answer = await result.current.login({ account: 'moi', password: 'p' });
    expect(answer).toEqual({ success: true, token: 'T2', refreshToken: 'R2' });
    await waitFor(() => expect(result.current.user).toEqual({ Account: 'moi' }));
    expect(window.localStorage.getItem('refreshToken')).toBe('R2');
    expect(Cookies.get('token')).toBe('T2');
    expect(Cookies.get('refreshToken')).toBe('R2');
  });
});
