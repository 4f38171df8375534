import { useLocation } from 'react-router-dom';

import { useQvGame } from './host/qv-game';

/** Stand-in body of a route whose page is not built yet. */
export function RoutePlaceholder({ name }: { name: string }) {
  const location = useLocation();
  const qvGame = useQvGame();
  return (
    <section className="route-placeholder">
      <h1>{name}</h1>
      <p className="route-placeholder__path">{location.pathname}</p>
      <p className="route-placeholder__host">qvGame: {qvGame ? 'có' : 'không'}</p>
    </section>
  );
}
