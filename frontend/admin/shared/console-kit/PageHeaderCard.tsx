import type { LucideIcon } from 'lucide-react';
import type { ReactNode } from 'react';

/** The card at the top of a console page: icon, title, one line, and anything after it. */
export function PageHeaderCard({ icon: Icon, title, children }: { icon: LucideIcon; title: string; children?: ReactNode }) {
  return (
    <section className="console-card console-page-head">
      <span className="console-page-head__icon" aria-hidden="true">
        <Icon size={24} />
      </span>
      <div className="console-page-head__text">
        <h1>{title}</h1>
        {children}
      </div>
    </section>
  );
}
