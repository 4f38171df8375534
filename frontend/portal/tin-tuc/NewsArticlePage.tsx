import { RoutePlaceholder } from '../../shared/RoutePlaceholder';

export default function NewsArticlePage() {
  return <RoutePlaceholder name="NewsArticlePage" />;
}
