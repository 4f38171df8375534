import { RoutePlaceholder } from '../../shared/RoutePlaceholder';

export default function UsersPage() {
  return <RoutePlaceholder name="UsersPage" />;
}
