import { useEffect, useState } from 'react';
import { useLocation, useNavigate } from 'react-router-dom';

import { useAdminAuth } from '../../shared/admin-session/AdminAuthProvider';
import { CONSOLE_LOGIN_DOCUMENT } from '../../shared/admin-session/document-navigation';
import { CenteredSpinner } from '../shared/console-kit/Spinner';
import '../shared/console-kit/console-kit.css';
import { PageOutlet } from '../../shared/layout/PageOutlet';
import { ConsoleHeader } from './ConsoleHeader';
import { ConsoleSidebar } from './ConsoleSidebar';

/** The route as the console reads it: the path without trailing "/". */
function consoleRoute(pathname: string): string {
  return pathname.replace(/\/+$/, '') || '/';
}

/**
 * Console frame and guard: a spinner while the session is checked, the frame
 * (sidebar, header bar, page) for an operator, and for anyone else nothing
 * while the route is replaced by the sign-in page.
 */
export function AdminLayout() {
  const { isLoading, isAuthenticated } = useAdminAuth();
  const { pathname } = useLocation();
  const navigate = useNavigate();
  const [menuOpen, setMenuOpen] = useState(false);
  const route = consoleRoute(pathname);

  useEffect(() => {
    if (!isLoading && !isAuthenticated) navigate(CONSOLE_LOGIN_DOCUMENT, { replace: true });
  }, [isLoading, isAuthenticated, navigate]);

  if (isLoading) return <CenteredSpinner />;
  if (!isAuthenticated) return null;

  return (
    <div className={`console-layout${menuOpen ? ' is-menu-open' : ''}`}>
      <ConsoleSidebar route={route} onNavigate={() => setMenuOpen(false)} />
      <div className="console-backdrop" onClick={() => setMenuOpen(false)} aria-hidden="true" />
      <div className="console-main">
        <ConsoleHeader route={route} menuOpen={menuOpen} onToggleMenu={() => setMenuOpen((open) => !open)} />
        <main className="console-content">
          <PageOutlet />
        </main>
      </div>
    </div>
  );
}
