// The player pages' HTTP client itself (axios). It loads on the first request
// of a page, not with the shell: the first paint asks nothing of the server.
// It carries the player's bearer token; a 401 answer ends the player session
// and opens the sign-in dialog. There is no token refresh and no retry.

import axios, { type AxiosError, type AxiosInstance } from 'axios';

import { onPlayerUnauthorized, PLAYER_API_TIMEOUT_MS } from './player-api';
import { requestPlayerToken } from './player-tokens';
import { getApiBaseUrl } from './base-url';

let client: AxiosInstance | null = null;

function createPlayerApi(): AxiosInstance {
  const created = axios.create({
    baseURL: getApiBaseUrl(),
    timeout: PLAYER_API_TIMEOUT_MS,
    withCredentials: true,
  });
  created.interceptors.request.use((config) => {
    const token = requestPlayerToken();
    if (token) config.headers.set('Authorization', `Bearer ${token}`);
    config.headers.set('Content-Type', 'application/json');
    return config;
  });
  created.interceptors.response.use(
    (response) => response,
    (error: unknown) => {
      if ((error as AxiosError | undefined)?.response?.status === 401) onPlayerUnauthorized();
      return Promise.reject(error);
    },
  );
  return created;
}

/**
 * The shared client, made on the first call of a page load with the API base
 * of that moment; a later change of the base applies from the next page load.
 */
export function playerApi(): AxiosInstance {
  return (client ??= createPlayerApi());
}

/** Drops the shared client so the next call makes a new one (tests only). */
export function resetPlayerApiForTests() {
  client = null;
}

export const isCancel = axios.isCancel;
