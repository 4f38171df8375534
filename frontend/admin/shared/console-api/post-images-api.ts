// Image storage for posts: a file or a link goes to the portal server, which
// keeps the image and answers where it lives; the result is an absolute URL.
import { resolveAssetUrl } from '../../../shared/format/asset-url';
import { consoleApiBase } from './console-base';
import { consolePost, consoleUpload, errorReplyMessage } from '../../../shared/admin-session/console-request';

export type ImageSource = File | string;

export interface ImageReply {
  success?: unknown;
  message?: unknown;
  url?: unknown;
  file?: { URL?: unknown; url?: unknown } | null;
}

const nonEmptyText = (value: unknown): value is string => typeof value === 'string' && value !== '';

/**
 * The absolute image URL of an upload reply, placed on the API origin (a
 * trailing "/api" of `apiBase` removed) when the server gives a path.
 */
export function imageUrlOfReply(reply: ImageReply | null | undefined, apiBase: string): string {
  if (reply?.success !== true) {
    throw new Error(nonEmptyText(reply?.message) ? reply.message : 'Upload ảnh thất bại');
  }
  const url = [reply.url, reply.file?.URL, reply.file?.url].find(nonEmptyText);
  if (!url) throw new Error('Server không trả URL ảnh');
  return resolveAssetUrl(url, apiBase);
}

/** Sends a link (trimmed) or a file to the server; answers the stored image's absolute URL. */
export async function uploadPostImage(source: ImageSource): Promise<string> {
  let reply: ImageReply;
  try {
    if (typeof source === 'string') {
      const link = source.trim();
      if (!link) throw new Error('Link ảnh trống');
      reply = await consolePost<ImageReply>('/admin/news-post-images/link', { url: link });
    } else {
      const form = new FormData();
      form.append('file', source, source.name);
      reply = await consoleUpload<ImageReply>('/admin/news-post-images', form);
    }
  } catch (failure) {
    // An error reply carries the server's reason in its body.
    const message = errorReplyMessage(failure);
    if (message) throw new Error(message);
    throw failure;
  }
  return imageUrlOfReply(reply, consoleApiBase());
}
