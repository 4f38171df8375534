// Coalesces many requests into one call per animation frame, for views fed
// by event streams that can outpace the screen (one progress record per
// checked file).

export interface FrameCoalescer {
  /** Asks for one call at the next frame; asking again before it runs changes nothing. */
  request(): void;
  /** Drops a call that has not run yet. */
  cancel(): void;
}

type FrameApi = {
  request(callback: () => void): number;
  cancel(handle: number): void;
};

function frameApi(): FrameApi {
  if (typeof window !== 'undefined' && typeof window.requestAnimationFrame === 'function') {
    return {
      request: (callback) => window.requestAnimationFrame(() => callback()),
      cancel: (handle) => window.cancelAnimationFrame(handle),
    };
  }
  return {
    request: (callback) => setTimeout(callback, 16) as unknown as number,
    cancel: (handle) => clearTimeout(handle),
  };
}

export function coalescePerFrame(run: () => void): FrameCoalescer {
  const api = frameApi();
  let handle: number | null = null;
  return {
    request() {
      if (handle !== null) return;
      handle = api.request(() => {
        handle = null;
        run();
      });
    },
    cancel() {
      if (handle !== null) api.cancel(handle);
      handle = null;
    },
  };
}
