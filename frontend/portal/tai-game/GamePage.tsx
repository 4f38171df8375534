import { RoutePlaceholder } from '../../shared/RoutePlaceholder';

export default function GamePage() {
  return <RoutePlaceholder name="GamePage" />;
}
