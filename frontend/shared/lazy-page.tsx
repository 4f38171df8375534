import { lazy, type ComponentType } from 'react';

/** A page component that loads as a chunk of its own. */
export interface LazyPage {
  (): React.JSX.Element;
  /** Fetches the chunk; once done, the page renders without suspending. */
  preload(): Promise<void>;
}

/**
 * Like React.lazy, plus a preload: a page whose chunk is already here renders
 * at once instead of suspending (React holds a suspended reveal back for a
 * moment, which shows as a blank page area).
 */
export function lazyPage(load: () => Promise<{ default: ComponentType }>): LazyPage {
  let loaded: ComponentType | null = null;
  let loading: Promise<{ default: ComponentType }> | null = null;
  const loadOnce = () =>
    (loading ??= load().then((module) => {
      loaded = module.default;
      return module;
    }));
  const Suspending = lazy(loadOnce);
  const Page = () => {
    const Loaded = loaded;
    return Loaded ? <Loaded /> : <Suspending />;
  };
  Page.preload = () => loadOnce().then(() => undefined);
  return Page;
}
