import { NavLink, useLocation } from 'react-router-dom';

import { PageOutlet } from '../../shared/layout/PageOutlet';
import { CONSOLE_NAV, consoleTitle } from './console-nav';

/** Console frame: sidebar navigation, header bar, page. */
export function AdminLayout() {
  const { pathname } = useLocation();
  let lastGroup: string | null = null;
  return (
    <div className="console-layout">
      <aside className="console-sidebar">
        <nav>
          {CONSOLE_NAV.map((entry) => {
            const caption =
              entry.group !== null && entry.group !== lastGroup ? (
                <div className="console-sidebar__caption">{entry.group}</div>
              ) : null;
            lastGroup = entry.group;
            const Icon = entry.icon;
            return (
              <div key={entry.route}>
                {caption}
                <NavLink to={entry.route} end className={entry.group ? 'indented' : undefined}>
                  <Icon size={16} aria-hidden="true" />
                  {entry.label}
                </NavLink>
              </div>
            );
          })}
        </nav>
      </aside>
      <div className="console-main">
        <header className="console-header">
          <h2>{consoleTitle(pathname.replace(/\/+$/, '') || '/')}</h2>
        </header>
        <PageOutlet />
      </div>
    </div>
  );
}
