import { createContext, useCallback, useContext, useMemo, useState, type ReactNode } from 'react';

// The operator session of the console. This holder keeps its place in the
// root nesting and its storage keys; the console's sign-in, start-up check
// and token refresh arrive with the console pages.

export type AdminRecord = Record<string, unknown>;

export interface AdminSession {
  admin: AdminRecord | null;
  isLoading: boolean;
  isAuthenticated: boolean;
  login(username: string, password: string): Promise<unknown>;
  logout(): Promise<void>;
}

const ADMIN_KEYS = ['admin_token', 'admin_refresh_token', 'admin_user'] as const;

function storedAdmin(): AdminRecord | null {
  try {
    if (!window.localStorage.getItem('admin_token')) return null;
    const parsed: unknown = JSON.parse(window.localStorage.getItem('admin_user') ?? 'null');
    return parsed && typeof parsed === 'object' ? (parsed as AdminRecord) : null;
  } catch {
    return null;
  }
}

const AdminAuthContext = createContext<AdminSession | null>(null);

export function AdminAuthProvider({ children }: { children: ReactNode }) {
  const [admin, setAdmin] = useState<AdminRecord | null>(storedAdmin);

  const login = useCallback(async () => {
    throw new Error('Đăng nhập quản trị chưa sẵn sàng');
  }, []);

  const logout = useCallback(async () => {
    try {
      for (const key of ADMIN_KEYS) window.localStorage.removeItem(key);
    } catch {
      // Blocked storage holds no session.
    }
    setAdmin(null);
  }, []);

  const session = useMemo<AdminSession>(
    () => ({ admin, isLoading: false, isAuthenticated: admin !== null, login, logout }),
    [admin, login, logout],
  );
  return <AdminAuthContext.Provider value={session}>{children}</AdminAuthContext.Provider>;
}

export function useAdminAuth(): AdminSession {
  const session = useContext(AdminAuthContext);
  if (!session) throw new Error('useAdminAuth must be used within AdminAuthProvider');
  return session;
}
