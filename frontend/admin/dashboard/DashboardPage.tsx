import { RoutePlaceholder } from '../../shared/RoutePlaceholder';

export default function DashboardPage() {
  return <RoutePlaceholder name="DashboardPage" />;
}
