// Every route of the pages, with its layout. A route's page lives in its own
// folder (portal/<route>/, admin/<route>/) and loads as a separate chunk, so a
// page file fetches only the shell and the page it shows.
import { lazy, type ComponentType, type LazyExoticComponent } from 'react';

import { CONSOLE_ROUTES, NEWS_SLUGS } from './page-files.mjs';

/**
 * main: header, page, footer. member: header and page. console: the admin
 * frame. none: the page alone.
 */
export type LayoutKind = 'main' | 'member' | 'console' | 'none';

export interface PageRoute {
  path: string;
  layout: LayoutKind;
  page: LazyExoticComponent<ComponentType>;
}

const NewsArticlePage = lazy(() => import('../portal/tin-tuc/NewsArticlePage'));

const CONSOLE_PAGES: Readonly<Record<(typeof CONSOLE_ROUTES)[number], LazyExoticComponent<ComponentType>>> = {
  login: lazy(() => import('../admin/login/AdminLoginPage')),
  logs: lazy(() => import('../admin/logs/LogsPage')),
  users: lazy(() => import('../admin/users/UsersPage')),
  cards: lazy(() => import('../admin/cards/CardsPage')),
  files: lazy(() => import('../admin/files/FilesPage')),
  'news-banners': lazy(() => import('../admin/news-banners/NewsBannersPage')),
  'news-posts': lazy(() => import('../admin/news-posts/NewsPostsPage')),
  settings: lazy(() => import('../admin/settings/SettingsPage')),
  'app-config': lazy(() => import('../admin/app-config/AppConfigPage')),
  'update-manifest': lazy(() => import('../admin/update-manifest/UpdateManifestPage')),
  'config-settings': lazy(() => import('../admin/config-settings/ConfigSettingsPage')),
};

export const PAGE_ROUTES: readonly PageRoute[] = [
  { path: '/', layout: 'main', page: lazy(() => import('../portal/home/HomePage')) },
  { path: '/tai-game', layout: 'main', page: lazy(() => import('../portal/tai-game/GamePage')) },
  { path: '/nap-tien', layout: 'main', page: lazy(() => import('../portal/nap-tien/TopUpPage')) },
  { path: '/tin-tuc', layout: 'main', page: NewsArticlePage },
  // Only the slugs with a page file: the server answers any other path under
  // "/tin-tuc/" with the not-found page, and in-app moves agree with it.
  ...NEWS_SLUGS.map((slug): PageRoute => ({ path: `/tin-tuc/${slug}`, layout: 'main', page: NewsArticlePage })),
  { path: '/member', layout: 'member', page: lazy(() => import('../portal/member/MemberPage')) },
  { path: '/adminManager', layout: 'console', page: lazy(() => import('../admin/dashboard/DashboardPage')) },
  ...CONSOLE_ROUTES.map(
    (route): PageRoute => ({
      path: `/adminManager/${route}`,
      // The sign-in page stands outside the console frame and its guard.
      layout: route === 'login' ? 'none' : 'console',
      page: CONSOLE_PAGES[route],
    }),
  ),
];
