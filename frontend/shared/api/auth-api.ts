// Player session endpoints of the portal API.

import { playerApi } from './player-api';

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
  return (await playerApi().post<LoginAnswer>('/auth/login', body)).data;
}

export async function postRegister(body: RegisterBody): Promise<ApiAnswer> {
  return (await playerApi().post<ApiAnswer>('/auth/register', body)).data;
}

export async function getMe(): Promise<MeAnswer> {
  return (await playerApi().get<MeAnswer>('/auth/me')).data;
}

export async function postLogout(): Promise<void> {
  await playerApi().post('/auth/logout');
}
