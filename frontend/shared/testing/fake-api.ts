// Test support: answers the player client's requests from a table instead
// of the network, and records them.

import { AxiosError, type AxiosAdapter, type AxiosResponse, type InternalAxiosRequestConfig } from 'axios';

import { playerApi, resetPlayerApiForTests } from '../api/player-client';

export interface FakeAnswer {
  status?: number;
  body: unknown;
}

/** A fixed answer, or one made per request (a promise holds the answer back until it settles). */
export type FakeRoutes = Record<
  string,
  FakeAnswer | ((config: InternalAxiosRequestConfig) => FakeAnswer | Promise<FakeAnswer>)
>;

export interface SeenRequest {
  method: string;
  url: string;
  body: unknown;
}

/** A fresh player client whose requests "METHOD /path" are answered from `routes` (404 otherwise). */
export function fakePlayerApi(routes: FakeRoutes): SeenRequest[] {
  resetPlayerApiForTests();
  const seen: SeenRequest[] = [];
  const adapter: AxiosAdapter = async (config) => {
    const key = `${(config.method ?? 'get').toUpperCase()} ${config.url ?? ''}`;
    seen.push({ method: (config.method ?? 'get').toUpperCase(), url: config.url ?? '', body: config.data ? JSON.parse(String(config.data)) : undefined });
    const route = routes[key];
    const answer = await (typeof route === 'function' ? route(config) : (route ?? { status: 404, body: { success: false } }));
    const status = answer.status ?? 200;
    const response: AxiosResponse = { data: answer.body, status, statusText: String(status), headers: {}, config };
    if (status >= 400) throw new AxiosError(`status ${status}`, 'ERR_BAD_RESPONSE', config, null, response);
    return response;
  };
  playerApi().defaults.adapter = adapter;
  return seen;
}
