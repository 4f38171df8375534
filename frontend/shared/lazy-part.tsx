import { lazy, Suspense, type ComponentType } from 'react';

/**
 * A part of the page whose code loads when it first renders, for what the
 * first paint does not show (dialogs, notifications). It renders nothing
 * while its code loads; code that cannot be had is logged and the part stays
 * empty, so the rest of the page goes on working.
 */
export function lazyPart<P extends object>(load: () => Promise<ComponentType<P>>, what: string): ComponentType<P> {
  const Nothing: ComponentType<P> = () => null;
  const Loaded = lazy(() =>
    load().then(
      (component): { default: ComponentType<P> } => ({ default: component }),
      (failure: unknown) => {
        console.error(`Failed to load ${what}:`, failure);
        return { default: Nothing };
      },
    ),
  );
  return function LazyPart(props: P) {
    return (
      <Suspense fallback={null}>
        <Loaded {...props} />
      </Suspense>
    );
  };
}
