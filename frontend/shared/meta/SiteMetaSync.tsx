import { useEffect } from 'react';

import { useWebSetting } from '../settings/WebSettingProvider';
import { siteNameOf } from '../settings/web-settings';

/** Keeps the document title and description in line with the site settings. */
export function SiteMetaSync() {
  const { settings } = useWebSetting();
  const name = siteNameOf(settings);
  const description = (settings.site_description ?? '').trim();

  useEffect(() => {
    document.title = name;
    if (description) {
      document.head.querySelector('meta[name="description"]')?.setAttribute('content', description);
    }
  }, [name, description]);

  return null;
}
