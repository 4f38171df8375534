import { RoutePlaceholder } from '../../shared/RoutePlaceholder';

export default function FilesPage() {
  return <RoutePlaceholder name="FilesPage" />;
}
