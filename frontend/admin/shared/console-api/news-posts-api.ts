// News posts of the console: list, create, edit, delete.
import { consoleDelete, consoleGet, consolePatch, consolePost } from '../../../shared/admin-session/console-request';

export type PostRecord = Record<string, unknown>;

/** The posts of a list reply: `posts`, else `list`, else the body when it is a list. */
export function postsOfReply(body: unknown): PostRecord[] {
  const reply = body && typeof body === 'object' ? (body as Record<string, unknown>) : {};
  const found = Array.isArray(body) ? body : (reply.posts ?? reply.list);
  return Array.isArray(found) ? found.filter((p): p is PostRecord => !!p && typeof p === 'object') : [];
}

export async function listPosts(): Promise<PostRecord[]> {
  return postsOfReply(await consoleGet<unknown>('/admin/news-posts'));
}

export async function savePost(form: PostRecord, id: string | number | undefined): Promise<void> {
  if (id === undefined) await consolePost('/admin/news-posts', form);
  else await consolePatch(`/admin/news-posts/${id}`, form);
}

export async function deletePost(id: string | number): Promise<void> {
  await consoleDelete(`/admin/news-posts/${id}`);
}
