import { RoutePlaceholder } from '../../shared/RoutePlaceholder';

export default function AdminLoginPage() {
  return <RoutePlaceholder name="AdminLoginPage" />;
}
