import { RoutePlaceholder } from '../../shared/RoutePlaceholder';

export default function UpdateManifestPage() {
  return <RoutePlaceholder name="UpdateManifestPage" />;
}
