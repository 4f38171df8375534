import type { ComponentType } from 'react';
import { matchPath, useLocation, useRoutes, type RouteObject } from 'react-router-dom';

import { MainLayout } from '../shared/layout/MainLayout';
import { MemberLayout } from '../shared/layout/MemberLayout';
import { NotFoundPage } from '../shared/not-found/NotFoundPage';
import { PageOutlet } from '../shared/layout/PageOutlet';
import { lazyPage } from '../shared/lazy-page';
import { Root } from './Root';
import { RouteErrorBoundary } from './RouteErrorBoundary';
import { PAGE_ROUTES, type LayoutKind } from './routes';

// The console frame loads with the console's pages: player pages never fetch it.
const AdminLayout = lazyPage(() => import('../admin/layout/AdminLayout').then((m) => ({ default: m.AdminLayout })));

const LAYOUTS: Readonly<Record<LayoutKind, ComponentType>> = {
  main: MainLayout,
  member: MemberLayout,
  console: AdminLayout,
  none: PageOutlet,
};

/** The route tree for a browser or memory router: one layout route per layout kind. */
export function buildRouteObjects(): RouteObject[] {
  const kinds = Object.keys(LAYOUTS) as LayoutKind[];
  const layoutRoutes = kinds.map((kind): RouteObject => {
    const Layout = LAYOUTS[kind];
    return {
      element: <Layout />,
      children: PAGE_ROUTES.filter((route) => route.layout === kind).map((route): RouteObject => {
        const Page = route.page;
        return { path: route.path, element: <Page /> };
      }),
    };
  });
  return [
    {
      element: <Root />,
      children: [...layoutRoutes, { path: '*', element: <NotFoundPage /> }],
    },
  ];
}

const ROUTE_OBJECTS = buildRouteObjects();

/**
 * The route tree under a history router (BrowserRouter). The pages load no
 * data through the router, so the shell does without the data router, which
 * would more than double the router's share of the first script; a route
 * that fails to render is shown as the data router would show it.
 */
export function PageRoutes() {
  const { pathname } = useLocation();
  const routed = useRoutes(ROUTE_OBJECTS);
  return <RouteErrorBoundary resetKey={pathname}>{routed}</RouteErrorBoundary>;
}

/** Fetches every route chunk, so that no route suspends afterwards. */
export async function preloadRouteChunks(): Promise<void> {
  await Promise.all([AdminLayout.preload(), ...PAGE_ROUTES.map((route) => route.page.preload())]);
}

/**
 * Fetches the chunks the route at `pathname` renders with, so the first
 * render shows the page at once instead of a suspended placeholder.
 */
export async function preloadRouteAt(pathname: string): Promise<void> {
  const route = PAGE_ROUTES.find((candidate) => matchPath({ path: candidate.path, end: true }, pathname));
  if (!route) return;
  await Promise.all([route.page.preload(), route.layout === 'console' ? AdminLayout.preload() : undefined]);
}
