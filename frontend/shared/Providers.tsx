import type { ReactNode } from 'react';
import { Toaster } from 'react-hot-toast';

/**
 * Root of every page: the session and setting holders and the global
 * overlays mount here, around the routed page.
 */
export function Providers({ children }: { children: ReactNode }) {
  return (
    <>
      {children}
      <Toaster
        position="top-right"
        toastOptions={{
          style: { background: '#1a1200', color: '#f5e6c8', border: '1px solid #3d2f00' },
        }}
      />
    </>
  );
}
