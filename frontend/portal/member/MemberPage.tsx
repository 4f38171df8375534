import { RoutePlaceholder } from '../../shared/RoutePlaceholder';

export default function MemberPage() {
  return <RoutePlaceholder name="MemberPage" />;
}
