import { Suspense } from 'react';
import { Outlet } from 'react-router-dom';

/** Where a layout puts its page; pages load as separate chunks. */
export function PageOutlet() {
  return (
    <Suspense fallback={<div className="page-loading" aria-busy="true" />}>
      <Outlet />
    </Suspense>
  );
}
