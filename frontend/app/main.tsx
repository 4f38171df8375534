import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { BrowserRouter } from 'react-router-dom';

import { beginAdminSessionCheck } from '../shared/admin-session/AdminAuthProvider';
import { preloadPlayerClient } from '../shared/api/player-api';
import '../shared/styles/base.css';
import { routePathOf } from './route-path';
import { PageRoutes, preloadRouteAt } from './router';

const route = routePathOf(window.location.pathname);
if (route !== window.location.pathname) {
  window.history.replaceState(window.history.state, '', route + window.location.search + window.location.hash);
}

const container = document.getElementById('root');
if (!container) throw new Error('the page has no #root element');

const root = createRoot(container);
const render = () =>
  root.render(
    <StrictMode>
      <BrowserRouter>
        <PageRoutes />
      </BrowserRouter>
    </StrictMode>,
  );

// The operator session check runs beside the route's chunks, and so does the
// fetching of the player client, which the page's first requests wait for.
beginAdminSessionCheck();
preloadPlayerClient();

// The page's own chunk loads beside the shell; render once it is here. A
// chunk that fails to load still renders, and the route reports it.
preloadRouteAt(route).then(render, render);
