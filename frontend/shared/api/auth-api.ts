// Player session endpoints of the portal API.

import { loadPlayerApi } from './player-api';

/** The signed-in player as the server describes it; pages read these fields. */
export interface PlayerUser {
  Account?: string;
  Email?: string;
  Status?: number | string;
  TienThat?: number;
  createdAt?: string | number;
  [key: string]: unknown;
}

export interface ApiAnswer {
  success?: boolean;
  message?: string;
}

export interface LoginBody {
  account: string;
  password: string;
}

export interface LoginAnswer extends ApiAnswer {
  token?: string;
  refreshToken?: string;
}

export interface RegisterBody {
  account: string;
  password: string;
  email: string;
  phone: string;
}

export interface MeAnswer extends ApiAnswer {
  user?: PlayerUser | null;
}

export async function postLogin(body: LoginBody): Promise<LoginAnswer> {
  const api = await loadPlayerApi();
  return (await api.post<LoginAnswer>('/auth/login', body)).data;
}

export async function postRegister(body: RegisterBody): Promise<ApiAnswer> {
  const api = await loadPlayerApi();
  return (await api.post<ApiAnswer>('/auth/register', body)).data;
}

export async function getMe(): Promise<MeAnswer> {
  const api = await loadPlayerApi();
  return (await api.get<MeAnswer>('/auth/me')).data;
}

export async function postLogout(): Promise<void> {
  const api = await loadPlayerApi();
  await api.post('/auth/logout');
}
