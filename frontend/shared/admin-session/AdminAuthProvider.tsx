import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';

import type { AdminLoginAnswer, AdminRecord } from './admin-auth-api';
import { removeAdminSession, saveAdminTokens, saveAdminUser, storedAdminToken } from './admin-storage';
import { CONSOLE_LOGIN_DOCUMENT, documentNavigation } from './document-navigation';

export type { AdminRecord };

export interface AdminSession {
  /** The operator record the server returned, or null. */
  admin: AdminRecord | null;
  /** True from page load until the start-up check ends. */
  isLoading: boolean;
  isAuthenticated: boolean;
  /** Signs in; answers the server's reply as received, failures included. */
  login(username: string, password: string): Promise<AdminLoginAnswer>;
  /** Signs out on the server (outcome ignored), forgets the session and loads the sign-in page. */
  logout(): Promise<void>;
}

// The console client loads with the console: a player page fetches it only
// when this browser holds an operator session to check.
const loadAuthApi = () => import('./admin-auth-api');

const isRecord = (value: unknown): value is AdminRecord =>
  value !== null && typeof value === 'object' && !Array.isArray(value);

/**
 * The page load's check of a stored session: "/admin/me" through the console
 * client (so an expired access token is renewed first). Any answer without
 * an operator, and any failure, forgets the session.
 */
async function checkStoredSession(): Promise<AdminRecord | null> {
  if (!storedAdminToken()) return null;
  let api: Awaited<ReturnType<typeof loadAuthApi>>;
  try {
    api = await loadAuthApi();
  } catch (failure) {
    // The console's code did not arrive: nothing was asked of the server.
    console.error('Failed to load the console client:', failure);
    return null;
  }
  try {
    const answer = await api.getAdminMe();
    if (answer?.success === true && isRecord(answer.admin)) return answer.admin;
  } catch {
    // Handled below, like a refusal.
  }
  removeAdminSession();
  return null;
}

/** A check begun before the first render, waiting for the holder to adopt it. */
let earlyCheck: Promise<AdminRecord | null> | null = null;

/**
 * Starts the page load's session check at once, before the page renders,
 * so that it runs beside the loading of the route's code. The holder adopts
 * it instead of starting its own.
 */
export function beginAdminSessionCheck() {
  earlyCheck ??= checkStoredSession();
}

function adoptCheck(): Promise<AdminRecord | null> {
  const begun = earlyCheck ?? checkStoredSession();
  earlyCheck = null;
  return begun;
}

/** The name the console shows for an operator. */
export function adminDisplayName(admin: AdminRecord | null): string {
  for (const key of ['username', 'Username']) {
    const value = admin?.[key];
    if (typeof value === 'string' && value) return value;
  }
  return 'admin';
}

const AdminAuthContext = createContext<AdminSession | null>(null);

export function AdminAuthProvider({ children }: { children: ReactNode }) {
  const [admin, setAdmin] = useState<AdminRecord | null>(null);
  const [isLoading, setIsLoading] = useState(true);
  // One check per page load, also when a development render mounts twice.
  const check = useRef<Promise<AdminRecord | null> | null>(null);

  useEffect(() => {
    let live = true;
    check.current ??= adoptCheck();
    void check.current.then((found) => {
      if (!live) return;
      setAdmin(found);
      setIsLoading(false);
    });
    return () => {
      live = false;
    };
  }, []);

  const login = useCallback(async (username: string, password: string) => {
    const { postAdminLogin } = await loadAuthApi();
    const answer = await postAdminLogin(username, password);
    if (answer?.success === true && isRecord(answer.admin)) {
      saveAdminTokens(String(answer.token ?? ''), String(answer.refreshToken ?? ''));
      saveAdminUser(answer.admin);
      setAdmin(answer.admin);
    }
    return answer;
  }, []);

  // A second press while the sign-out is under way is the same sign-out
  // (a second POST would be refused and start a refresh with the token the
  // first has just ended).
  const signingOut = useRef<Promise<void> | null>(null);
  const logout = useCallback(() => {
    signingOut.current ??= (async () => {
      try {
        const { postAdminLogout } = await loadAuthApi();
        await postAdminLogout();
      } catch {
        // Signing out goes on whatever the server said.
      }
      removeAdminSession();
      setAdmin(null);
      documentNavigation.load(CONSOLE_LOGIN_DOCUMENT);
    })().finally(() => {
      signingOut.current = null;
    });
    return signingOut.current;
  }, []);

  const session = useMemo<AdminSession>(
    () => ({ admin, isLoading, isAuthenticated: admin !== null, login, logout }),
    [admin, isLoading, login, logout],
  );
  return <AdminAuthContext.Provider value={session}>{children}</AdminAuthContext.Provider>;
}

export function useAdminAuth(): AdminSession {
  const session = useContext(AdminAuthContext);
  if (!session) throw new Error('useAdminAuth must be used within AdminAuthProvider');
  return session;
}
