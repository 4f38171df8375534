import type { AxiosAdapter, AxiosResponse, InternalAxiosRequestConfig } from 'axios';
import { AxiosError } from 'axios';
import Cookies from 'js-cookie';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import { savePlayerTokens } from './player-tokens';
import { loadPlayerApi, preloadPlayerClient, subscribePlayerUnauthorized } from './player-api';
import { playerApi, resetPlayerApiForTests } from './player-client';

// Answers every request with the given status and records what was sent.
function answerWith(status: number, body: unknown = {}) {
  const seen: InternalAxiosRequestConfig[] = [];
  const adapter: AxiosAdapter = async (config) => {
    seen.push(config);
    const response: AxiosResponse = { data: body, status, statusText: String(status), headers: {}, config };
    if (status >= 400) {
      throw new AxiosError(`Request failed with status code ${status}`, 'ERR_BAD_RESPONSE', config, null, response);
    }
    return response;
  };
  playerApi().defaults.adapter = adapter;
  return seen;
}

function clearCookies() {
  for (const name of Object.keys(Cookies.get())) Cookies.remove(name, { path: '/' });
}

beforeEach(() => {
  resetPlayerApiForTests();
  window.localStorage.clear();
  clearCookies();
});

afterEach(() => {
  delete window.qvConfig;
});

describe('playerApi', () => {
  it('is not made when its code is fetched early: the first request reads the base', async () => {
    window.qvConfig = { apiBaseUrl: 'http://before/api' } as Window['qvConfig'];
    preloadPlayerClient();
    window.qvConfig = { apiBaseUrl: 'http://at-first-request/api' } as Window['qvConfig'];
    const client = await loadPlayerApi();
    expect(client.defaults.baseURL).toBe('http://at-first-request/api');
    expect(client).toBe(playerApi());
  });

  it('is one client per page load, made on the base of that moment', () => {
    window.qvConfig = { apiBaseUrl: 'http://first/api' } as Window['qvConfig'];
    const client = playerApi();
    window.qvConfig = { apiBaseUrl: 'http://second/api' } as Window['qvConfig'];
    expect(playerApi()).toBe(client);
    expect(client.defaults.baseURL).toBe('http://first/api');
    expect(client.defaults.timeout).toBe(30_000);
    expect(client.defaults.withCredentials).toBe(true);
  });

  it.each([
    ['the stored token', () => window.localStorage.setItem('token', 'stored'), 'Bearer stored'],
    ['a cookie when storage has none', () => (document.cookie = 'token=fromcookie; path=/'), 'Bearer fromcookie'],
    [
      'the stored token over a cookie',
      () => {
        window.localStorage.setItem('token', 'stored');
        document.cookie = 'token=fromcookie; path=/';
      },
      'Bearer stored',
    ],
    ['no header without a token', () => (document.cookie = 'refreshToken=r; path=/'), undefined],
  ])('sends %s', async (_, arrange, header) => {
    arrange();
    const seen = answerWith(200, { success: true });
    await playerApi().get('/auth/me');
    expect(seen[0]?.headers.get('Authorization')).toBe(header);
    expect(seen[0]?.headers.get('Content-Type')).toBe('application/json');
  });

  it('on a 401 forgets both tokens, opens the sign-in dialog and still fails the caller', async () => {
    savePlayerTokens('tok', 'ref');
    expect(document.cookie).toContain('token=tok');
    const tabs: unknown[] = [];
    const onOpen = (event: Event) => tabs.push((event as CustomEvent).detail?.tab);
    window.addEventListener('open-auth-modal', onOpen);
    let ended = 0;
    const stop = subscribePlayerUnauthorized(() => ended++);
    answerWith(401, { success: false, message: 'Hết phiên' });

    const failure = await playerApi()
      .get('/auth/me')
      .catch((error: unknown) => error);
    expect((failure as AxiosError).response?.status).toBe(401);
    expect(window.localStorage.getItem('token')).toBeNull();
    expect(window.localStorage.getItem('refreshToken')).toBeNull();
    expect(document.cookie).not.toMatch(/(^|; )(token|refreshToken)=/);
    expect(tabs).toEqual(['login']);
    expect(ended).toBe(1);

    // A second refusal does the same again.
    await playerApi().get('/x').catch(() => undefined);
    expect(tabs).toEqual(['login', 'login']);
    window.removeEventListener('open-auth-modal', onOpen);
    stop();
  });

  it.each([[403], [500]])('leaves the session alone on a %i', async (status) => {
    savePlayerTokens('tok', 'ref');
    let opened = false;
    const onOpen = () => (opened = true);
    window.addEventListener('open-auth-modal', onOpen);
    answerWith(status);
    await expect(playerApi().get('/x')).rejects.toBeInstanceOf(AxiosError);
    expect(window.localStorage.getItem('token')).toBe('tok');
    expect(opened).toBe(false);
    window.removeEventListener('open-auth-modal', onOpen);
  });
});
