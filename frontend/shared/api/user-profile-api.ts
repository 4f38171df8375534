// The player's own profile endpoint of the portal API.

import type { ApiAnswer } from './auth-api';
import { loadPlayerApi } from './player-api';

/** Sent as typed: the server decides what changes and what it requires. */
export interface ProfileChanges {
  email: string;
  phoneKey: string;
  password1: string;
  password2: string;
}

export async function updateProfile(changes: ProfileChanges): Promise<ApiAnswer> {
  const { email, phoneKey, password1, password2 } = changes;
  const api = await loadPlayerApi();
  return (await api.patch<ApiAnswer>('/user/profile', { email, phoneKey, password1, password2 })).data;
}
