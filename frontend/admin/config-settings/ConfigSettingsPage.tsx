import { RoutePlaceholder } from '../../shared/RoutePlaceholder';

export default function ConfigSettingsPage() {
  return <RoutePlaceholder name="ConfigSettingsPage" />;
}
