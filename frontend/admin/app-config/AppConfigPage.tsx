import { RoutePlaceholder } from '../../shared/RoutePlaceholder';

export default function AppConfigPage() {
  return <RoutePlaceholder name="AppConfigPage" />;
}
