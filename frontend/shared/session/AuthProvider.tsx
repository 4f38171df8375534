import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';

import {
  getMe,
  postLogin,
  postLogout,
  postRegister,
  type ApiAnswer,
  type LoginAnswer,
  type LoginBody,
  type PlayerUser,
  type RegisterBody,
} from '../api/auth-api';
import { subscribePlayerUnauthorized } from '../api/player-api';
import { removePlayerTokens, savePlayerTokens, storedPlayerToken } from '../api/player-tokens';

export interface AuthSession {
  user: PlayerUser | null;
  isLoading: boolean;
  isAuthenticated: boolean;
  refreshUser(): Promise<void>;
  login(body: LoginBody): Promise<LoginAnswer>;
  register(body: RegisterBody): Promise<ApiAnswer>;
  logout(): Promise<void>;
}

const AuthContext = createContext<AuthSession | null>(null);

/** The player session of one page load, rebuilt from the stored token at mount. */
export function AuthProvider({ children }: { children: ReactNode }) {
  const [user, setUser] = useState<PlayerUser | null>(null);
  const [isLoading, setIsLoading] = useState(true);

  const refreshUser = useCallback(async () => {
    try {
      // A token held only as a cookie does not count: the check reads page storage.
      if (!storedPlayerToken()) return;
      try {
        const answer = await getMe();
        setUser(answer?.success === true && answer.user ? answer.user : null);
      } catch {
        setUser(null);
      }
    } finally {
      setIsLoading(false);
    }
  }, []);

  const login = useCallback(
    async (body: LoginBody) => {
      const answer = await postLogin({ account: body.account, password: body.password });
      if (answer?.success === true) {
        savePlayerTokens(String(answer.token ?? ''), String(answer.refreshToken ?? ''));
        await refreshUser();
      }
      return answer;
    },
    [refreshUser],
  );

  const register = useCallback(
    (body: RegisterBody) =>
      postRegister({ account: body.account, password: body.password, email: body.email, phone: body.phone }),
    [],
  );

  // A second press while the sign-out is under way is the same sign-out.
  const signingOut = useRef<Promise<void> | null>(null);
  const logout = useCallback(() => {
    signingOut.current ??= (async () => {
      try {
        await postLogout();
      } catch {
        // Signing out locally does not depend on the server.
      }
      setUser(null);
      removePlayerTokens();
    })().finally(() => {
      signingOut.current = null;
    });
    return signingOut.current;
  }, []);

  useEffect(() => {
    void refreshUser();
  }, [refreshUser]);

  // A refused token ends the session shown on the page too, not only the stored one.
  useEffect(() => subscribePlayerUnauthorized(() => setUser(null)), []);

  const session = useMemo<AuthSession>(
    () => ({ user, isLoading, isAuthenticated: user !== null, refreshUser, login, register, logout }),
    [user, isLoading, refreshUser, login, register, logout],
  );
  return <AuthContext.Provider value={session}>{children}</AuthContext.Provider>;
}

export function useAuth(): AuthSession {
  const session = useContext(AuthContext);
  if (!session) throw new Error('useAuth must be used within AuthProvider');
  return session;
}
