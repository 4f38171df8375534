import { RoutePlaceholder } from '../../shared/RoutePlaceholder';

export default function HomePage() {
  return <RoutePlaceholder name="HomePage" />;
}
