import { RoutePlaceholder } from '../../shared/RoutePlaceholder';

export default function SettingsPage() {
  return <RoutePlaceholder name="SettingsPage" />;
}
