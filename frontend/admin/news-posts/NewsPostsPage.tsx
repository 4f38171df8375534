import { RoutePlaceholder } from '../../shared/RoutePlaceholder';

export default function NewsPostsPage() {
  return <RoutePlaceholder name="NewsPostsPage" />;
}
