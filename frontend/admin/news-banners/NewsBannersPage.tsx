import { RoutePlaceholder } from '../../shared/RoutePlaceholder';

export default function NewsBannersPage() {
  return <RoutePlaceholder name="NewsBannersPage" />;
}
