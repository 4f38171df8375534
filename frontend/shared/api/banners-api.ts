// Featured banners of the portal API, shown above the home page's feed.

import { loadPlayerApi } from './player-api';

export interface NewsBanner {
  Image?: string;
  Title?: string;
  Link?: string;
  [key: string]: unknown;
}

export interface BannersAnswer {
  success?: boolean;
  message?: string;
  banners?: NewsBanner[] | null;
}

export async function getBanners(signal?: AbortSignal): Promise<BannersAnswer> {
  const api = await loadPlayerApi();
  return (await api.get<BannersAnswer>('/news/banners', signal ? { signal } : {})).data;
}
