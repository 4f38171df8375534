import { Apple, Monitor, Smartphone, type LucideIcon } from 'lucide-react';

export type Platform = 'windows' | 'android' | 'ios';

const PLATFORMS: ReadonlyArray<{ id: Platform; name: string; detail: string; soon: boolean; icon: LucideIcon }> = [
  { id: 'windows', name: 'Windows PC', detail: 'Windows 7 / 8 / 10 / 11', soon: false, icon: Monitor },
  { id: 'android', name: 'Android', detail: 'Android 5.0+', soon: true, icon: Smartphone },
  { id: 'ios', name: 'iOS', detail: 'iOS 12.0+', soon: true, icon: Apple },
];

/** "Phiên bản khác": pressing a card only highlights it. */
export function PlatformCards({ platform, onSelect }: { platform: Platform; onSelect(id: Platform): void }) {
  return (
    <section className="platforms" aria-labelledby="platforms-title">
      <h2 id="platforms-title">Phiên bản khác</h2>
      <div className="platforms__grid">
        {PLATFORMS.map(({ id, name, detail, soon, icon: Icon }) => (
          <button
            key={id}
            type="button"
            className={`platform-card${platform === id ? ' platform-card--active' : ''}`}
            aria-pressed={platform === id}
            onClick={() => onSelect(id)}
          >
            <Icon size={26} aria-hidden="true" />
            <span className="platform-card__name">{name}</span>
            <span className="platform-card__detail">{detail}</span>
            {soon && <span className="platform-card__soon">Sắp ra mắt</span>}
          </button>
        ))}
      </div>
    </section>
  );
}
