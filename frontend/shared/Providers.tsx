import type { ReactNode } from 'react';

import { AdminAuthProvider } from './admin-session/AdminAuthProvider';
import { AuthDialog } from './dialogs/AuthDialog';
import { AdminKeyListener } from './keys/AdminKeyListener';
import { SiteMetaSync } from './meta/SiteMetaSync';
import { SelfUpdateOverlay } from './overlays/SelfUpdateOverlay';
import { AuthProvider } from './session/AuthProvider';
import { WebSettingProvider } from './settings/WebSettingProvider';
import { ToastArea } from './toast';

/**
 * Root of every page: the setting and session holders, outermost first,
 * around the routed page and the global overlays.
 */
export function Providers({ children }: { children: ReactNode }) {
  return (
    <WebSettingProvider>
      <AuthProvider>
        <AdminAuthProvider>
          {children}
          <SiteMetaSync />
          <AuthDialog />
          <AdminKeyListener />
          <SelfUpdateOverlay />
          <ToastArea />
        </AdminAuthProvider>
      </AuthProvider>
    </WebSettingProvider>
  );
}
