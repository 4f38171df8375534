import { RoutePlaceholder } from '../../shared/RoutePlaceholder';

export default function LogsPage() {
  return <RoutePlaceholder name="LogsPage" />;
}
