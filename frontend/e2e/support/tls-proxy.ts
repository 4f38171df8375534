// The operator's setup in miniature: Debian's nginx with the site from
// deploy/ terminating TLS on a free loopback port, with a certificate from a
// CA made for this run, in front of a portal on plain loopback HTTP.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { request } from 'node:https';
import { join } from 'node:path';

import { repoRoot } from './paths';
import { eventually } from './ports';
import { run, type Running } from './processes';

const testing = join(repoRoot, 'deploy', 'testing');

export interface TestCa {
  /** The CA certificate (PEM) to trust. */
  caFile: string;
  /** Base64 SHA-256 of the server key, for --ignore-certificate-errors-spki-list. */
  spkiHash: string;
  dir: string;
}

/** A throw-away CA and a 127.0.0.1 server certificate in `dir`. */
export function makeTestCa(dir: string): TestCa {
  const spkiHash = execFileSync('bash', [join(testing, 'make-test-ca.sh'), dir], { encoding: 'utf8' }).trim();
  return { caFile: join(dir, 'ca.pem'), spkiHash, dir };
}

export interface TlsProxy extends Running {
  /** "https://127.0.0.1:<port>" */
  origin: string;
  /** What nginx logged of the requests it answered. */
  accessLog(): string;
}

/** nginx on `httpsPort` in front of the portal on `portalPort`, serving `dataDir`/uploads itself. */
export async function startTlsProxy(
  dir: string,
  ca: TestCa,
  ports: { https: number; http: number; portal: number },
  dataDir: string,
): Promise<TlsProxy> {
  execFileSync('bash', [
    join(testing, 'make-test-nginx.sh'),
    dir,
    String(ports.https),
    String(ports.http),
    String(ports.portal),
    dataDir,
    ca.dir,
  ]);
  const running = run('/usr/sbin/nginx', ['-c', join(dir, 'nginx.conf'), '-e', join(dir, 'nginx-error.log')], {
    cwd: dir,
    env: process.env,
  });
  const origin = `https://127.0.0.1:${ports.https}`;
  await eventually(`nginx on ${origin}`, async () => {
    if (running.child.exitCode !== null) throw new Error(`nginx exited: ${running.output()}`);
    return (await httpsRequest(ca, 'GET', `${origin}/healthz`)).status === 200;
  });
  return { ...running, origin, accessLog: () => readFileSync(join(dir, 'nginx-access.log'), 'utf8') };
}

/** One HTTPS request trusting `ca` (Node's fetch cannot be given a CA at run time). */
export function httpsRequest(
  ca: TestCa,
  method: string,
  url: string,
  options: { headers?: Record<string, string>; body?: unknown } = {},
): Promise<{ status: number; body: Record<string, unknown> }> {
  const payload = options.body === undefined ? undefined : JSON.stringify(options.body);
  return new Promise((resolve, reject) => {
    const outgoing = request(
      url,
      {
        method,
        ca: readFileSync(ca.caFile),
        headers: { ...(payload ? { 'Content-Type': 'application/json' } : {}), ...options.headers },
      },
      (answer) => {
        let text = '';
        answer.setEncoding('utf8');
        answer.on('data', (chunk: string) => (text += chunk));
        answer.on('end', () => {
          try {
            resolve({ status: answer.statusCode ?? 0, body: text ? (JSON.parse(text) as Record<string, unknown>) : {} });
          } catch (error) {
            reject(new Error(`${method} ${url}: ${answer.statusCode} ${text.slice(0, 200)}: ${String(error)}`));
          }
        });
      },
    );
    outgoing.on('error', reject);
    outgoing.end(payload);
  });
}
