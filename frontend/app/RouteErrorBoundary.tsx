import { Component, type ReactNode } from 'react';

interface Props {
  /** A new value (the next address) clears a shown failure. */
  resetKey: string;
  children: ReactNode;
}

interface State {
  failure: { message: string } | null;
}

function messageOf(error: unknown): string {
  if (error instanceof Error) return error.message;
  return typeof error === 'string' ? error : String(error);
}

/**
 * Shows a route that failed to render (a page whose code did not arrive,
 * say) as an error in place of the page, instead of an empty window; moving
 * to another address tries again.
 */
export class RouteErrorBoundary extends Component<Props, State> {
  override state: State = { failure: null };

  static getDerivedStateFromError(error: unknown): State {
    return { failure: { message: messageOf(error) } };
  }

  override componentDidUpdate(previous: Props) {
    if (previous.resetKey !== this.props.resetKey && this.state.failure) this.setState({ failure: null });
  }

  override render() {
    const { failure } = this.state;
    if (!failure) return this.props.children;
    // The desktop window has no address bar or back button: the view itself
    // offers the way on. A full load, since the failed part of the app (a page
    // whose code is gone after an update, say) may still be held in memory.
    return (
      <main className="route-error">
        <div role="alert">
          <h2>Unexpected Application Error!</h2>
          <h3>{failure.message}</h3>
        </div>
        <div className="route-error__actions">
          <button type="button" className="button button--gold" onClick={() => window.location.reload()}>
            Tải lại trang
          </button>
          <a className="button" href="/">
            Về trang chủ
          </a>
        </div>
      </main>
    );
  }
}
