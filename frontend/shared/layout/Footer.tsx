import { useWebSetting } from '../settings/WebSettingProvider';
import { siteNameOf } from '../settings/web-settings';
import { SocialLinks } from './SocialLinks';

export function Footer() {
  const { settings } = useWebSetting();
  const name = siteNameOf(settings);
  const description = (settings.site_description ?? '').trim() || 'Nơi hành trình mới bắt đầu.';
  return (
    <footer className="site-footer">
      <div className="site-footer__inner">
        <div className="site-footer__about">
          <span className="site-footer__tag">GAME NETWORK</span>
          <strong className="site-footer__name">{name}</strong>
          <p>{description}</p>
        </div>
        <SocialLinks settings={settings} className="site-footer__social" />
      </div>
      <p className="site-footer__copy">
        © {new Date().getFullYear()} {name}
      </p>
    </footer>
  );
}
