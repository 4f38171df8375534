import { Providers } from '../shared/Providers';
import { PageOutlet } from '../shared/layout/PageOutlet';

/** The element every route renders inside. */
export function Root() {
  return (
    <Providers>
      <PageOutlet />
    </Providers>
  );
}
