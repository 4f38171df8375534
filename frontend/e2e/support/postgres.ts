// A throw-away PostgreSQL 15 standing in for the game's account database:
// `initdb` in a fresh scratch folder, the server on a free loopback port with
// its socket in that folder, stopped and removed by stop(). As root the
// programs run as the `postgres` user (they refuse root). Over TCP the
// superuser signs in with PASSWORD; psql through the socket needs none.
// The portal reaches it through psqlODBC, the same unixODBC calls it makes
// to SQL Server.
import { execFileSync } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { freePort } from './ports';
import { scratchFolder } from './processes';

const BIN = '/usr/lib/postgresql/15/bin';
const ODBC_DRIVER = 'PostgreSQL Unicode';
const PASSWORD = 'mat-khau-pg-e2e';

/** A game-shaped account table under the default names of the game table keys. */
export const GAME_ACCOUNT_TABLE_SQL = `CREATE TABLE "Account_Info" (
  "iid" SERIAL PRIMARY KEY,
  "cAccName" VARCHAR(32) NOT NULL UNIQUE,
  "cPassWord" VARCHAR(64) NOT NULL,
  "cSecPassWord" VARCHAR(64) NOT NULL DEFAULT '',
  "cEMail" VARCHAR(100) NOT NULL DEFAULT '',
  "cPhone" VARCHAR(20) NOT NULL DEFAULT '',
  "nExtPoint" INTEGER NOT NULL DEFAULT 1,
  "nExtPoint1" INTEGER NOT NULL DEFAULT 0,
  "nExtPoint2" INTEGER NOT NULL DEFAULT 0,
  "dRegDate" TIMESTAMP NOT NULL DEFAULT now())`;

/** Why a PostgreSQL-backed test cannot run here, or '' when it can. */
export function postgresMissing(): string {
  if (!existsSync(join(BIN, 'initdb'))) return `PostgreSQL 15 is not installed (${BIN}; Debian package postgresql-15)`;
  let drivers = '';
  try {
    drivers = execFileSync('odbcinst', ['-q', '-d'], { encoding: 'utf8' });
  } catch {
    return 'unixODBC\'s odbcinst is missing (Debian package unixodbc)';
  }
  if (!drivers.includes(`[${ODBC_DRIVER}]`)) return `the ODBC driver "${ODBC_DRIVER}" is not registered (Debian package odbc-postgresql)`;
  return '';
}

export interface Postgres {
  port: number;
  /** The ODBC connection string for `database`, as the console's DSN field takes it. */
  odbc(database: string): string;
  /** Runs SQL through psql, stopping at the first error. */
  sql(database: string, script: string): void;
  /** The first column of the first row, '' when there is none. */
  value(database: string, query: string): string;
  /** Stops the server (fast shutdown: open connections are cut), keeping its data. */
  pause(): void;
  /** Starts it again on the same port and data. */
  resume(): void;
  /** Stops it and removes its folder. */
  stop(): void;
}

export async function startPostgres(): Promise<Postgres> {
  const asRoot = process.getuid?.() === 0;
  const scratch = scratchFolder('tavrin-e2e-pg-');
  const root = scratch.path;
  const run = (program: string, args: string[]) =>
    execFileSync(asRoot ? 'runuser' : program, asRoot ? ['-u', 'postgres', '--', program, ...args] : args, {
      encoding: 'utf8',
      stdio: ['ignore', 'pipe', 'pipe'],
      timeout: 120_000,
    });
  let port = 0;
  let running = false;
  const start = () => {
    const options = `-p ${port} -k ${join(root, 'run')} -h 127.0.0.1 -c fsync=off -c full_page_writes=off -c shared_buffers=16MB`;
    run(join(BIN, 'pg_ctl'), ['-D', join(root, 'data'), '-l', join(root, 'server.log'), '-w', '-t', '60', '-o', options, 'start']);
    running = true;
  };
  const stop = () => {
    if (running) {
      try {
        run(join(BIN, 'pg_ctl'), ['-D', join(root, 'data'), '-m', 'immediate', '-w', 'stop']);
      } catch (error) {
        console.error(`pg_ctl stop: ${String(error)}`);
      }
      running = false;
    }
    scratch.remove();
  };
  try {
    chmodSync(root, 0o755);
    mkdirSync(join(root, 'data'));
    mkdirSync(join(root, 'run'));
    writeFileSync(join(root, 'pwfile'), `${PASSWORD}\n`);
    if (asRoot) execFileSync('chown', ['-R', 'postgres:postgres', root]);
    run(join(BIN, 'initdb'), [
      '-D', join(root, 'data'), '-U', 'postgres', `--pwfile=${join(root, 'pwfile')}`, '--auth-host=scram-sha-256',
      '--auth-local=trust', '-E', 'UTF8', '--no-locale', '--no-sync',
    ]);
    // A port free a moment ago may be taken by the time the server binds it: draw again.
    for (let attempt = 0; !running; attempt++) {
      port = await freePort();
      try {
        start();
      } catch (error) {
        if (attempt >= 4) throw error;
      }
    }
  } catch (error) {
    stop();
    throw error;
  }
  const psql = (database: string, args: string[]) =>
    run(join(BIN, 'psql'), ['-X', '-q', '-v', 'ON_ERROR_STOP=1', '-h', join(root, 'run'), '-p', String(port), '-U', 'postgres', '-d', database, ...args]);
  return {
    port,
    odbc: (database) => `Driver={${ODBC_DRIVER}};Server=127.0.0.1;Port=${port};Database=${database};Uid=postgres;Pwd=${PASSWORD}`,
    sql: (database, script) => void psql(database, ['-c', script]),
    value: (database, query) => psql(database, ['-t', '-A', '-c', query]).split('\n')[0] ?? '',
    pause() {
      run(join(BIN, 'pg_ctl'), ['-D', join(root, 'data'), '-m', 'fast', '-w', 'stop']);
      running = false;
    },
    resume: start,
    stop,
  };
}
