// The two programs the end-to-end tests run: the portal API server on a
// fresh data folder, and the launcher served on loopback from a folder of its
// own (the game client installs beside it), pointed at that portal by a
// plain-URL update.ini.
import { spawn, type ChildProcess } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { portalBinary, serveBinary } from './paths';
import { eventually, freePort } from './ports';

export const PLAYER = { account: 'demo', password: 'demo-matkhau-1' };
export const ADMIN = { username: 'admin', password: 'admin-matkhau-1' };

export interface Running {
  child: ChildProcess;
  output(): string;
  stop(): Promise<void>;
}

export function run(program: string, args: string[], options: { cwd: string; env: NodeJS.ProcessEnv }): Running {
  const child = spawn(program, args, { cwd: options.cwd, env: options.env, stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  child.stdout?.on('data', (chunk: Buffer) => (output += chunk.toString('utf8')));
  child.stderr?.on('data', (chunk: Buffer) => (output += chunk.toString('utf8')));
  const exited = new Promise<void>((resolve) => child.once('exit', () => resolve()));
  return {
    child,
    output: () => output,
    async stop() {
      if (child.exitCode !== null || child.signalCode !== null) return;
      child.kill('SIGTERM');
      const killer = setTimeout(() => child.kill('SIGKILL'), 10_000);
      await exited;
      clearTimeout(killer);
    },
  };
}

export interface Portal extends Running {
  /** "http://127.0.0.1:<port>" */
  origin: string;
  /** origin + "/api" */
  api: string;
  dataDir: string;
}

/** `extraArgs` go to tavrin-portal after the test's own (e.g. "--admin-token-ttl", "3"). */
export async function startPortal(root: string, extraArgs: readonly string[] = []): Promise<Portal> {
  const port = await freePort();
  const dataDir = join(root, 'portal-data');
  mkdirSync(dataDir, { recursive: true });
  const running = run(portalBinary, ['--listen', `127.0.0.1:${port}`, '--data', dataDir, '--fast-password-hash', ...extraArgs], {
    cwd: root,
    env: {
      ...process.env,
      TAVRIN_PORTAL_PLAYER_PASSWORD: PLAYER.password,
      TAVRIN_PORTAL_ADMIN_PASSWORD: ADMIN.password,
    },
  });
  const origin = `http://127.0.0.1:${port}`;
  await eventually(`tavrin-portal on ${origin}`, async () => {
    if (running.child.exitCode !== null) throw new Error(`tavrin-portal exited: ${running.output()}`);
    const answer = await fetch(`${origin}/api/web-setting`);
    return answer.ok;
  });
  return { ...running, origin, api: `${origin}/api`, dataDir };
}

export interface Launcher extends Running {
  /** The folder holding the launcher copy; the game client installs here. */
  dir: string;
  /** "http://127.0.0.1:<port>" */
  origin: string;
  /** The address that signs a browser in. */
  authUrl: string;
}

/** `env` adds to the launcher's environment (e.g. TAVRIN_EXTRA_CA_FILE). */
export async function startLauncher(root: string, portalApi: string, env: NodeJS.ProcessEnv = {}): Promise<Launcher> {
  const dir = join(root, 'launcher');
  const home = join(root, 'home');
  mkdirSync(dir, { recursive: true });
  mkdirSync(home, { recursive: true });
  const program = join(dir, 'tavrin-serve');
  copyFileSync(serveBinary, program);
  writeFileSync(join(dir, 'update.ini'), `${portalApi}\n`);
  const running = run(program, [], {
    cwd: dir,
    env: {
      ...process.env,
      HOME: home,
      XDG_DATA_HOME: join(home, '.local', 'share'),
      XDG_CONFIG_HOME: join(home, '.config'),
      ...env,
    },
  });
  let authUrl = '';
  await eventually('the address printed by tavrin-serve', () => {
    if (running.child.exitCode !== null) throw new Error(`tavrin-serve exited: ${running.output()}`);
    const match = /http:\/\/127\.0\.0\.1:\d+\/__shell\/auth\?secret=[A-Za-z0-9._~-]+/.exec(running.output());
    authUrl = match?.[0] ?? '';
    return authUrl !== '';
  });
  return { ...running, dir, origin: new URL(authUrl).origin, authUrl };
}

/** A scratch folder removed by the returned function. */
export function scratchFolder(prefix: string): { path: string; remove(): void } {
  const path = mkdtempSync(join(tmpdir(), prefix));
  return { path, remove: () => rmSync(path, { recursive: true, force: true }) };
}
