import { CirclePlay, MessageCircle, Music2, ThumbsUp, type LucideIcon } from 'lucide-react';

import { isLinkSet, type WebSettings } from '../settings/web-settings';

const SOCIAL: ReadonlyArray<{ key: keyof WebSettings; label: string; icon: LucideIcon }> = [
  { key: 'link_zalo', label: 'Zalo', icon: MessageCircle },
  { key: 'link_facebook', label: 'Facebook', icon: ThumbsUp },
  { key: 'link_youtube', label: 'YouTube', icon: CirclePlay },
  { key: 'link_tiktok', label: 'TikTok', icon: Music2 },
];

/** The site's social links that are set, each opening in a new window. */
export function SocialLinks({ settings, className }: { settings: WebSettings; className: string }) {
  const links = SOCIAL.flatMap((entry) => {
    const href = settings[entry.key];
    return isLinkSet(href) ? [{ ...entry, href: href.trim() }] : [];
  });
  if (links.length === 0) return null;
  return (
    <div className={className}>
      {links.map(({ key, label, href, icon: Icon }) => (
        <a
          key={key}
          href={href}
          target="_blank"
          rel="noreferrer noopener"
          title={label}
          aria-label={label}
          className="social-link"
        >
          <Icon size={16} aria-hidden="true" />
        </a>
      ))}
    </div>
  );
}
