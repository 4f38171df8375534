import { PageOutlet } from './PageOutlet';
import { Footer } from './Footer';
import { Header } from './Header';

/** Header, page, footer in a full-height column. */
export function MainLayout() {
  return (
    <div className="main-layout">
      <Header />
      <main>
        <PageOutlet />
      </main>
      <Footer />
    </div>
  );
}
