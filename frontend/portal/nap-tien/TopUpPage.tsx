import { RoutePlaceholder } from '../../shared/RoutePlaceholder';

export default function TopUpPage() {
  return <RoutePlaceholder name="TopUpPage" />;
}
