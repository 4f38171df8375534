import { RoutePlaceholder } from '../../shared/RoutePlaceholder';

export default function CardsPage() {
  return <RoutePlaceholder name="CardsPage" />;
}
