// News posts of the portal API: the feeds of the home page and one article.

import { loadPlayerApi } from './player-api';

/** A post as the feeds list it. */
export interface NewsPost {
  ID?: number | string;
  Title?: string;
  Slug?: string;
  Link?: string;
  Category?: string;
  day?: string;
  IsHot?: number | string;
  [key: string]: unknown;
}

/** A post as the article page shows it. */
export interface NewsArticle extends NewsPost {
  Image?: string;
  createdAt?: string | number;
  Content?: string;
}

export interface NewsFeedAnswer {
  success?: boolean;
  message?: string;
  posts?: NewsPost[] | null;
}

export interface NewsDetailAnswer {
  success?: boolean;
  message?: string;
  post?: NewsArticle | null;
}

/** How many posts a feed asks for; the page shows fewer. */
export const FEED_LIMIT = 20;

export async function getLatestPosts(signal?: AbortSignal): Promise<NewsFeedAnswer> {
  const api = await loadPlayerApi();
  return (await api.get<NewsFeedAnswer>('/news/latest', { params: { limit: FEED_LIMIT }, signal })).data;
}

export async function getPostsByCategory(category: string, signal?: AbortSignal): Promise<NewsFeedAnswer> {
  const path = `/news/category/${encodeURIComponent(category)}`;
  const api = await loadPlayerApi();
  return (await api.get<NewsFeedAnswer>(path, { params: { limit: FEED_LIMIT }, signal })).data;
}

/** One article, by id when there is one, else by slug. */
export async function getNewsDetail(ref: { id: string; slug: string }, signal?: AbortSignal): Promise<NewsDetailAnswer> {
  const params = ref.id ? { id: ref.id } : { slug: ref.slug };
  const api = await loadPlayerApi();
  return (await api.get<NewsDetailAnswer>('/news/detail', { params, signal })).data;
}
