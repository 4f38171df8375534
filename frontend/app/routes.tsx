// Every route of the pages, with its layout. A route's page lives in its own
// folder (portal/<route>/, admin/<route>/) and loads as a separate chunk, so a
// page file fetches only the shell and the page it shows.
import { lazyPage, type LazyPage } from '../shared/lazy-page';
import { CONSOLE_ROUTES, NEWS_SLUGS } from './page-files.mjs';

/**
 * main: header, page, footer. member: header and page. console: the admin
 * frame. none: the page alone.
 */
export type LayoutKind = 'main' | 'member' | 'console' | 'none';

export interface PageRoute {
  path: string;
  layout: LayoutKind;
  page: LazyPage;
}

const NewsArticlePage = lazyPage(() => import('../portal/tin-tuc/NewsArticlePage'));

const CONSOLE_PAGES: Readonly<Record<(typeof CONSOLE_ROUTES)[number], LazyPage>> = {
  login: lazyPage(() => import('../admin/login/AdminLoginPage')),
  logs: lazyPage(() => import('../admin/logs/LogsPage')),
  users: lazyPage(() => import('../admin/users/UsersPage')),
  cards: lazyPage(() => import('../admin/cards/CardsPage')),
  files: lazyPage(() => import('../admin/files/FilesPage')),
  'news-banners': lazyPage(() => import('../admin/news-banners/NewsBannersPage')),
  'news-posts': lazyPage(() => import('../admin/news-posts/NewsPostsPage')),
  settings: lazyPage(() => import('../admin/settings/SettingsPage')),
  'app-config': lazyPage(() => import('../admin/app-config/AppConfigPage')),
  'update-manifest': lazyPage(() => import('../admin/update-manifest/UpdateManifestPage')),
  'config-settings': lazyPage(() => import('../admin/config-settings/ConfigSettingsPage')),
};

export const PAGE_ROUTES: readonly PageRoute[] = [
  { path: '/', layout: 'main', page: lazyPage(() => import('../portal/home/HomePage')) },
  { path: '/tai-game', layout: 'main', page: lazyPage(() => import('../portal/tai-game/GamePage')) },
  { path: '/nap-tien', layout: 'main', page: lazyPage(() => import('../portal/nap-tien/TopUpPage')) },
  { path: '/tin-tuc', layout: 'main', page: NewsArticlePage },
  // Only the slugs with a page file: the server answers any other path under
  // "/tin-tuc/" with the not-found page, and in-app moves agree with it.
  ...NEWS_SLUGS.map((slug): PageRoute => ({ path: `/tin-tuc/${slug}`, layout: 'main', page: NewsArticlePage })),
  { path: '/member', layout: 'member', page: lazyPage(() => import('../portal/member/MemberPage')) },
  { path: '/adminManager', layout: 'console', page: lazyPage(() => import('../admin/dashboard/DashboardPage')) },
  ...CONSOLE_ROUTES.map(
    (route): PageRoute => ({
      path: `/adminManager/${route}`,
      // The sign-in page stands outside the console frame and its guard.
      layout: route === 'login' ? 'none' : 'console',
      page: CONSOLE_PAGES[route],
    }),
  ),
];
