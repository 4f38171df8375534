import { PageOutlet } from './PageOutlet';
import { Header } from './Header';

/** Header and page, without footer. */
export function MemberLayout() {
  return (
    <div className="member-layout">
      <Header />
      <main>
        <PageOutlet />
      </main>
    </div>
  );
}
