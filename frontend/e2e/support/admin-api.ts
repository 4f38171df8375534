// The operator's side of the portal, used to set up a scenario (the
// console pages that do this by hand come later).
import { ADMIN } from './processes';

async function json(response: Response) {
  const body = (await response.json()) as Record<string, unknown>;
  if (!response.ok || body.success !== true) {
    throw new Error(`${response.url}: ${response.status} ${JSON.stringify(body)}`);
  }
  return body;
}

export async function adminToken(api: string): Promise<string> {
  const body = await json(
    await fetch(`${api}/admin/login`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(ADMIN),
    }),
  );
  return String(body.token);
}

/**
 * Changes some keys of the launcher configuration the portal hands out;
 * answers their previous values, to put back afterwards.
 */
export async function updateAppConfig(api: string, changes: Record<string, string>): Promise<Record<string, string>> {
  const token = await adminToken(api);
  const headers = { 'Content-Type': 'application/json', Authorization: `Bearer ${token}` };
  const current = (await json(await fetch(`${api}/admin/app-config`, { headers }))).config as Record<string, string>;
  const previous = Object.fromEntries(Object.keys(changes).map((key) => [key, String(current[key] ?? '')]));
  await json(
    await fetch(`${api}/admin/app-config`, { method: 'PUT', headers, body: JSON.stringify({ ...current, ...changes }) }),
  );
  return previous;
}
